// The main() of every widget test executable: runs the one test class named
// on the command line, the rest of which goes to Qt Test as usual.
//   gui_<group> CLASS [Qt Test options]
//   gui_<group>                 lists the classes it holds

#include "WidgetTest.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, WidgetTestFactory>& Registry() {
    static std::map<std::string, WidgetTestFactory> tests;
    return tests;
}

} // namespace

bool RegisterWidgetTest(const char* name, WidgetTestFactory make) {
    return Registry().emplace(name, make).second;
}

int main(int argc, char* argv[]) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(argc < 2 ? stdout : stderr, "usage: %s CLASS [Qt Test options]\nclasses:\n",
                     argv[0]);
        for (const auto& entry : Registry())
            std::fprintf(argc < 2 ? stdout : stderr, "  %s\n", entry.first.c_str());
        return argc < 2 ? 0 : 2;
    }
    const auto found = Registry().find(argv[1]);
    if (found == Registry().end()) {
        std::fprintf(stderr, "%s: no test class named \"%s\"\n", argv[0], argv[1]);
        return 2;
    }
    // Qt Test sees the program name and the options, as under QTEST_MAIN.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const auto test = found->second();
    return QTest::qExec(test.get(), count, args.data());
}
