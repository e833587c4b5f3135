// The deferred tab control builds a page when its tab is first shown on screen (a tab control
// inside a page not on screen builds nothing) or when the page is asked for, once, and hands
// each page just built to the window before anything shows it.
#include "pluginsupport_ui/DeferredTabs.h"

#include "uikit/test/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <string>
#include <vector>

namespace {

using pluginsupport::CDeferredTabs;

class DeferredTabsTest : public ::testing::Test {
protected:
    DeferredTabsTest() { uikit::test::EnsureApplication(); }

    // Adds a tab whose page is a label named `name`; every build is noted.
    void AddTab(CDeferredTabs& tabs, const std::string& name) {
        tabs.AddDeferredTab(QString::fromStdString(name), [this, name](QWidget* holder) {
            built.push_back(name);
            return new QLabel(QString::fromStdString(name), holder);
        });
    }

    std::vector<std::string> built;
};

TEST_F(DeferredTabsTest, OnlyTheTabsShownOnScreenGetTheirPage) {
    CDeferredTabs tabs;
    std::vector<int> handed;
    tabs.SetOnPageBuilt([&](int index, QWidget& page) {
        handed.push_back(index);
        EXPECT_EQ(tabs.BuiltPage(index), &page) << "the page is on its tab when handed over";
    });
    for (const char* name : {"a", "b", "c"}) {
        AddTab(tabs, name);
    }
    EXPECT_TRUE(built.empty()) << "nothing is built before the control is on screen";
    tabs.show();
    EXPECT_EQ(built, std::vector<std::string>{"a"});
    tabs.setCurrentIndex(2);
    EXPECT_EQ(built, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(tabs.BuiltPage(1), nullptr);
    EXPECT_TRUE(tabs.BuiltPage(2)->isVisible());
    EXPECT_EQ(tabs.CurrentPage(), tabs.BuiltPage(2));
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(2);
    EXPECT_EQ(built, (std::vector<std::string>{"a", "c"})) << "each page is built once";
    EXPECT_EQ(handed, (std::vector<int>{0, 2}));
}

TEST_F(DeferredTabsTest, APageAskedForIsBuiltOffScreenAndSelectable) {
    CDeferredTabs tabs;
    AddTab(tabs, "a");
    AddTab(tabs, "b");
    tabs.show();
    QWidget* b = tabs.Page(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(tabs.IndexOfPage(b), 1);
    tabs.SelectPage(b);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(tabs.Page(1), b);
    EXPECT_EQ(built.size(), 2u);
}

TEST_F(DeferredTabsTest, ATabControlInsideAPageNotOnScreenBuildsNothing) {
    QWidget window;
    auto* outer = new CDeferredTabs(&window);
    AddTab(*outer, "front");
    CDeferredTabs* inner = nullptr;
    outer->AddDeferredTab("nested", [&](QWidget* holder) {
        inner = new CDeferredTabs(holder);
        AddTab(*inner, "inner first");
        AddTab(*inner, "inner second");
        return inner;
    });
    window.show();
    EXPECT_EQ(built, std::vector<std::string>{"front"});
    outer->setCurrentIndex(1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(built, (std::vector<std::string>{"front", "inner first"}));
}

TEST_F(DeferredTabsTest, ABuildOnShowingCanWaitUntilTheWindowMayBuild) {
    CDeferredTabs tabs;
    std::vector<int> requested;
    tabs.SetBuildOnShow([&](int index) { requested.push_back(index); });
    AddTab(tabs, "a");
    tabs.AddDeferredTab("empty", [](QWidget*) { return nullptr; });
    tabs.show();
    tabs.setCurrentIndex(1);
    EXPECT_EQ(requested, (std::vector<int>{0, 1}));
    EXPECT_TRUE(built.empty());
    // The window builds once it may; a tab without a page stays empty and is not asked again.
    EXPECT_NE(tabs.Page(0), nullptr);
    EXPECT_EQ(tabs.Page(1), nullptr);
    tabs.setCurrentIndex(0);
    tabs.setCurrentIndex(1);
    EXPECT_EQ(requested, (std::vector<int>{0, 1}));
}

} // namespace
