/*
 * Checks the exact wording of the application title and the startup failure report, without
 * opening a window.
 */
#include "ui/report_text.h"

#include <gtest/gtest.h>

namespace hexlines {
namespace {

TEST(ApplicationTitle, FileNameBeforeTheFirstDotWithTheRestLowerCased) {
    struct Case {
        const char* path;
        const char* title;
    };
    // The first letter keeps its case, so "./heXLines" stays lower-case, and dots in directories
    // don't count: "/a.b/RUN.sh" gives "Run".
    const Case cases[] = {
        {"/opt/tools/MyConv.beta.exe", "Myconv"},
        {"TOOL.EXE", "Tool"},
        {"/usr/bin/hexlines", "hexlines"},
        {"./heXLines", "hexlines"},
        {"/a.b/RUN.sh", "Run"},
        {"x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.title) << c.path;
}

TEST(StartupFailureText, NamesClassModuleAddressAndMessage) {
    EXPECT_EQ(StartupFailureText("EConvertError", "hexlines", nullptr, "bad value"),
              "Exception EConvertError in module hexlines at 0000000000000000.\r\nbad value.\r\n");
    // A message that already ends in a full stop gets no second one.
    EXPECT_EQ(StartupFailureText("Exception", "hexlines", nullptr, "done."),
              "Exception Exception in module hexlines at 0000000000000000.\r\ndone.\r\n");
}

}  // namespace
}  // namespace hexlines
