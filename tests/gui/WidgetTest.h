#pragma once

// Widget test classes register themselves here instead of each bringing its
// own main(): several classes share one executable (one link of Qt and the
// GUI library instead of one per class), and CTest still runs and names each
// class on its own by passing the class name to that executable.

#include <QObject>

#include <memory>

using WidgetTestFactory = std::unique_ptr<QObject> (*)();

bool RegisterWidgetTest(const char* name, WidgetTestFactory make);

#define TARN_WIDGET_TEST(TestObject)                                                        \
    namespace {                                                                             \
    [[maybe_unused]] const bool registered##TestObject = RegisterWidgetTest(                \
        #TestObject, []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); }); \
    }
