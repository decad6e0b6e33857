#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// A scratch folder per test with XDG_CONFIG_HOME pointed into it, so that the
// profile the code finds is a real file the test can look at.
class ConfigHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "tarn-cfg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        m_root = templ;
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_oldXdg = old;
        m_configHome = m_root + "/config";
        ::setenv("XDG_CONFIG_HOME", m_configHome.c_str(), 1);
    }

    void TearDown() override {
        if (m_oldXdg)
            ::setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Names in a folder, to see that a failed save leaves no temporary file.
    static std::size_t EntryCount(const std::string& folder) {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++n;
        return n;
    }

    std::string m_root;
    std::string m_configHome;
    std::optional<std::string> m_oldXdg;
};
