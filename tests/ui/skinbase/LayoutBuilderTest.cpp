/*
 * Exercises CLayoutBuilder, which turns skin markup into a control tree tied to a window manager.
 * The markup can be a string, a file in the fixture's directory or a program resource. BuildMarkup
 * builds against the fixture's manager and wraps the result in a ControlPtr, so DestroySelf frees
 * the tree when the test ends. The helpers read children through the IContainer interface. The
 * tests cover element-name mapping, unknown elements and the callback, cover overlays, Default
 * lists, discarded and freed controls, resource elements, Include counts and limits, the nesting
 * limits and failed loads. CDebugRecords captures the toolkit's debug output so the builder's
 * refusal messages can be counted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkinBaseFixture.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "ui/control/Container.h"
#include "ui/control/Control.h"
#include "ui/control/Label.h"
#include "ui/control/Option.h"
#include "ui/core/LayoutBuilder.h"
#include "ui/core/UIPtrList.h"
#include "ui/core/WindowManager.h"

namespace {

using SkinUI::CControlUI;
using SkinUI::CLayoutBuilder;
using SkinUI::CStringUI;
using SkinUI::CWindowManagerUI;
using SkinUI::IContainerUI;

struct DestroyControl
{
    // Frees through DestroySelf rather than delete, and accepts null so that an empty ControlPtr
    // is harmless.
    void operator()(CControlUI* control) const
    {
        if (control != nullptr)
            control->DestroySelf();
    }
};
using ControlPtr = std::unique_ptr<CControlUI, DestroyControl>;

IContainerUI* AsContainer(CControlUI* control)
{
    // The interface is looked up by name; the static_cast relies on the "IContainer" lookup
    // returning an IContainerUI, and non-containers give null.
    return control ? static_cast<IContainerUI*>(control->FindInterface(L"IContainer")) : nullptr;
}

int ChildCount(CControlUI* control)
{
    IContainerUI* container = AsContainer(control);
    // Returning -1 tells a non-container apart from an empty container's 0; NestingDepth stops on
    // either.
    return container ? container->ChildCount() : -1;
}

std::vector<std::wstring> ChildNames(CControlUI* control)
{
    std::vector<std::wstring> names;
    IContainerUI* container = AsContainer(control);
    // A non-container gives an empty vector.
    for (int i = 0; container && i < container->ChildCount(); ++i)
        names.push_back(container->ChildAt(i)->GetName().ToStdWString());
    return names;
}

// Creates a label for every name it is asked about that starts with "Fancy"; remembers every name.
class CRecordingCallback : public SkinUI::ILayoutBuilderCallback
{
public:
    // Every name is recorded before the check, and rfind at position 0 is a prefix test, so
    // "FancyThing" gets a new label, passed to the builder through release, while any other name
    // gets null.
    CControlUI* CreateCustomControl(const wchar_t* elementName) override
    {
        asked.emplace_back(elementName);
        if (std::wstring(elementName).rfind(L"Fancy", 0) == 0)
            return std::make_unique<SkinUI::CLabelUI>().release();
        return nullptr;
    }

    std::vector<std::wstring> asked;
};

class LayoutBuilderTest : public skinbasetest::SkinBaseTest
{
protected:
    ControlPtr BuildMarkup(const wchar_t* markup, SkinUI::ILayoutBuilderCallback* callback = nullptr)
    {
        CLayoutBuilder builder;
        // When no callback is given, nothing is offered a chance to build unknown elements.
        return ControlPtr(builder.Build(markup, nullptr, callback, &m_manager, nullptr));
    }

    CWindowManagerUI m_manager;
};

struct ElementCase
{
    const wchar_t* element;
    const wchar_t* className; // null: nothing is created
    // Whether IsKnownElementName accepts the name; this is checked apart from whether any control
    // is created.
    bool known;
};

class ElementNameTest : public ::testing::TestWithParam<ElementCase>
{
};

TEST_P(ElementNameTest, ElementNamesIgnoreCaseExceptGifAnim)
{
    const ElementCase& c = GetParam();
    ControlPtr control(CLayoutBuilder::CreateControlByName(c.element));
    if (c.className == nullptr) {
        EXPECT_EQ(control, nullptr);
    } else {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetClassName().ToStdWString(), c.className);
    }
    // Knowing a name and creating a control are separate: GifAnim, combobox and List are known,
    // but CreateControlByName builds nothing for them.
    EXPECT_EQ(CLayoutBuilder::IsKnownElementName(c.element), c.known);
}

// Mapping ignores case and accepts the HBox and VBox aliases; only the exact spelling GifAnim is
// known, so GIFANIM and gifanim are not.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementNameTest,
    ::testing::Values(ElementCase{L"horizontallayout", L"HorizontalLayout", true},
                      ElementCase{L"HBox", L"HorizontalLayout", true},
                      ElementCase{L"VBOX", L"VerticalLayout", true},
                      ElementCase{L"VerticalLayout", L"VerticalLayout", true},
                      ElementCase{L"tablayout", L"TabLayout", true},
                      ElementCase{L"Control", L"Control", true},
                      ElementCase{L"container", L"Container", true}, ElementCase{L"LABEL", L"Label", true},
                      ElementCase{L"Text", L"Text", true}, ElementCase{L"button", L"Button", true},
                      ElementCase{L"Option", L"Option", true}, ElementCase{L"checkbox", L"CheckBox", true},
                      ElementCase{L"Progress", L"Progress", true}, ElementCase{L"Edit", L"Edit", true},
                      // Classes of the wider family that this system does not build.
                      ElementCase{L"GifAnim", nullptr, true}, ElementCase{L"combobox", nullptr, true},
                      ElementCase{L"List", nullptr, true},
                      // Only GifAnim must be written exactly.
                      ElementCase{L"GIFANIM", nullptr, false}, ElementCase{L"gifanim", nullptr, false},
                      ElementCase{L"Window", nullptr, false}, ElementCase{L"", nullptr, false}));

TEST_F(LayoutBuilderTest, GifAnimInCapitalsReachesTheCallbackWhileLowerCaseLayoutIsBuilt)
{
    CRecordingCallback callback;
    // GIFANIM is not known, so it is offered to the callback, which returns null because it lacks
    // the Fancy prefix; the lower-case horizontallayout is still built, and the root is the
    // VerticalLayout, not Window.
    ControlPtr root = BuildMarkup(L"<Window><VerticalLayout>"
                                  L"<GIFANIM name=\"anim\"/><horizontallayout name=\"row\"/>"
                                  L"</VerticalLayout></Window>",
                                  &callback);

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root.get()), std::vector<std::wstring>{L"row"});
    EXPECT_EQ(root->GetClassName().ToStdWString(), L"VerticalLayout");
    EXPECT_EQ(callback.asked, std::vector<std::wstring>{L"GIFANIM"});
}

TEST_F(LayoutBuilderTest, UnknownElementIsSkippedWithItsSubtreeAndCallbackControlsJoinTheTree)
{
    CRecordingCallback callback;
    // The unknown Mystery is dropped with everything inside it, so the callback is never asked
    // about the inner Button; FancyThing becomes a label child.
    ControlPtr root = BuildMarkup(L"<Window><VerticalLayout>"
                                  L"<Mystery><Button name=\"inner\"/></Mystery>"
                                  L"<FancyThing name=\"custom\"/><Button name=\"after\"/>"
                                  L"</VerticalLayout></Window>",
                                  &callback);

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::wstring>{L"custom", L"after"}));
    EXPECT_EQ(callback.asked, (std::vector<std::wstring>{L"Mystery", L"FancyThing"}));
}

TEST_F(LayoutBuilderTest, CoverTrueMakesTheControlItsParentsOverlayInsteadOfAChild)
{
    // Only the lower-case "true" makes a control the overlay; "TRUE" leaves the button as an
    // ordinary child.
    ControlPtr root = BuildMarkup(L"<Window><HorizontalLayout>"
                                  L"<Button name=\"shade\" cover=\"true\"/>"
                                  L"<Button name=\"notcover\" cover=\"TRUE\"/><Label name=\"label\"/>"
                                  L"</HorizontalLayout></Window>");

    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetOverlay(), nullptr);
    EXPECT_EQ(root->GetOverlay()->GetName().ToStdWString(), L"shade");
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::wstring>{L"notcover", L"label"}));
}

TEST_F(LayoutBuilderTest, DefaultListForButtonReachesButtonElementsOnlyAndOwnAttributesWin)
{
    // The Default list named "Button" reaches <Button> only: <button> still builds a button but
    // without the default text, and an element's own text wins while its tooltip still comes from
    // the default.
    ControlPtr root = BuildMarkup(L"<Window>"
                                  L"<Default name=\"Button\" value=\"text=&quot;from default&quot; "
                                  L"tooltip=&quot;tip&quot;\"/>"
                                  L"<VerticalLayout>"
                                  L"<Button name=\"exact\"/><button name=\"lower\"/>"
                                  L"<Button name=\"own\" text=\"own text\"/>"
                                  L"</VerticalLayout></Window>");

    ASSERT_NE(root, nullptr);
    IContainerUI* children = AsContainer(root.get());
    ASSERT_EQ(children->ChildCount(), 3);
    EXPECT_EQ(children->ChildAt(0)->GetText().ToStdWString(), L"from default");
    EXPECT_EQ(children->ChildAt(1)->GetText().ToStdWString(), L"");
    EXPECT_EQ(children->ChildAt(2)->GetText().ToStdWString(), L"own text");
    EXPECT_EQ(children->ChildAt(2)->GetToolTip().ToStdWString(), L"tip");
}

TEST_F(LayoutBuilderTest, ControlUnderANonContainerIsDiscardedAndTheRestOfTheLevelStops)
{
    // The Label is not a container, so both buttons written inside it are discarded; "after" is on
    // the outer level and is still built.
    ControlPtr root =
        BuildMarkup(L"<Window><VerticalLayout>"
                    L"<Label name=\"label\"><Button name=\"lost\"/><Button name=\"also\"/></Label>"
                    L"<Button name=\"after\"/>"
                    L"</VerticalLayout></Window>");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::wstring>{L"label", L"after"}));
}

TEST_F(LayoutBuilderTest, TopLevelAnswerIsTheFirstControlAndLaterTopLevelControlsAreFreed)
{
    // Only the first top-level control is returned; the second is freed by the builder.
    ControlPtr root = BuildMarkup(L"<Window><Label name=\"first\"/><Label name=\"second\"/></Window>");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName().ToStdWString(), L"first");
}

// A later top-level layout is freed by the builder after its attributes ran with the manager at
// hand; whatever those attributes made the manager remember must go with it.
TEST_F(LayoutBuilderTest, FreedTopLevelLayoutLeavesNoFocusBehindForTheInstalledTree)
{
    CLayoutBuilder builder;
    // Selecting the page while building focuses a control of the layout that is then freed.
    CControlUI* root =
        builder.Build(L"<Window size=\"100,60\"><Label name=\"first\"/>"
                      L"<TabLayout selectedid=\"1\"><Control/><Container name=\"page\"/></TabLayout>"
                      L"</Window>",
                      nullptr, nullptr, &m_manager, nullptr);
    ASSERT_NE(root, nullptr);
    // Selecting page 1 while building focused a control in the freed TabLayout, and the manager
    // must not still hold it.
    EXPECT_EQ(m_manager.FocusedControl(), nullptr);

    EXPECT_TRUE(m_manager.SetRootControl(root));
    EXPECT_EQ(m_manager.GetRoot(), root);
    // "page" belonged to the freed layout, so the installed tree cannot find it by name.
    EXPECT_EQ(m_manager.ControlByName(L"page"), nullptr);
    root->SetFocus();
    EXPECT_EQ(m_manager.FocusedControl(), root);
}

TEST_F(LayoutBuilderTest, OptionInAFreedTopLevelLayoutLeavesItsGroup)
{
    CLayoutBuilder builder;
    CControlUI* root = builder.Build(L"<Window><Option name=\"kept\" group=\"g\"/>"
                                     L"<VerticalLayout><Option name=\"freed\" group=\"g\" selected=\"true\"/>"
                                     L"</VerticalLayout></Window>",
                                     nullptr, nullptr, &m_manager, nullptr);
    ASSERT_NE(root, nullptr);
    // The group is not registered while building; it appears only once the root is installed.
    EXPECT_EQ(m_manager.GroupMembers(L"g"), nullptr);

    ASSERT_TRUE(m_manager.SetRootControl(root));
    // The root is the kept option itself, so the Option interface is found on it directly.
    auto* kept = static_cast<SkinUI::COptionUI*>(root->FindInterface(L"Option"));
    ASSERT_NE(kept, nullptr);
    // Selecting walks the group to clear the others; a freed member would be touched here.
    kept->SetSelected(true, true);
    EXPECT_TRUE(kept->IsSelected());
    ASSERT_NE(m_manager.GroupMembers(L"g"), nullptr);
    // Only "kept" remains in the group; the freed option left it when it was freed.
    EXPECT_EQ(m_manager.GroupMembers(L"g")->GetSize(), 1);
}

TEST_F(LayoutBuilderTest, ResourceElementsRegisterFontsStringsAndDefaultListsWithNamesIgnoringCase)
{
    // Element and attribute names ignore case here, so FONT, ID, NAME and Size are read, and bold
    // accepts "TRUE".
    ControlPtr root =
        BuildMarkup(L"<Window>"
                    L"<FONT ID=\"0\" NAME=\"DejaVu Sans\" Size=\"26\" bold=\"TRUE\"/>"
                    L"<Font id=\"1\" name=\"DejaVu Sans\" default=\"true\"/>"
                    L"<Font name=\"No Id\"/>"
                    L"<MultiLanguage id=\"7\" value=\"Seven\"/><MultiLanguage value=\"none\"/>"
                    L"<Default name=\"Label\" value=\"text=&quot;shared&quot;\" shared=\"true\"/>"
                    L"<Control/></Window>");
    ASSERT_NE(root, nullptr);

    SkinUI::FontRecord* font0 = m_manager.FontRecordById(0);
    ASSERT_NE(font0, nullptr);
    EXPECT_EQ(font0->face.ToStdWString(), L"DejaVu Sans");
    EXPECT_EQ(font0->size, 26);
    EXPECT_TRUE(font0->bold);
    SkinUI::FontRecord* font1 = m_manager.FontRecordById(1);
    ASSERT_NE(font1, nullptr);
    // With no Size attribute the font gets 12, and default="true" makes this font the manager's
    // default.
    EXPECT_EQ(font1->size, 12);
    EXPECT_EQ(m_manager.DefaultFontRecord()->size, 12);
    ASSERT_NE(CWindowManagerUI::LanguageString(7), nullptr);
    EXPECT_EQ(std::wstring(CWindowManagerUI::LanguageString(7)), L"Seven");

    // A second manager sees the Label default list because it was declared with shared="true".
    CWindowManagerUI other;
    ASSERT_NE(other.DefaultAttributesFor(L"Label"), nullptr);
    EXPECT_EQ(std::wstring(other.DefaultAttributesFor(L"Label")), L"text=\"shared\"");
}

struct IncludeCase
{
    const wchar_t* countAttribute; // null: no count attribute
    // The number of copies the Include must produce.
    int copies;
};

class IncludeCountTest : public LayoutBuilderTest, public ::testing::WithParamInterface<IncludeCase>
{
};

TEST_P(IncludeCountTest, IncludeBuildsTheFileCountTimesUnderTheSameParent)
{
    // Each copy of home.xml adds two top-level controls, the page layout and a Button, and its
    // Default list for Label reaches the label inside the page.
    m_dir.WriteFile("home.xml", "<Window><Default name=\"Label\" value=\"text=&quot;included&quot;\"/>"
                                "<VerticalLayout name=\"page\"><Label/></VerticalLayout><Button/></Window>");
    std::wstring include = L"<Include source=\"home.xml\"";
    if (GetParam().countAttribute != nullptr)
        include += std::wstring(L" count=\"") + GetParam().countAttribute + L"\"";
    include += L"/>";
    const std::wstring markup = L"<Window><TabLayout><HorizontalLayout name=\"tab\">" + include +
                                L"</HorizontalLayout></TabLayout></Window>";

    ControlPtr root = BuildMarkup(markup.c_str());

    ASSERT_NE(root, nullptr);
    // The root is the TabLayout, and child 0 is the HorizontalLayout that receives the copies.
    CControlUI* tab = AsContainer(root.get())->ChildAt(0);
    ASSERT_NE(tab, nullptr);
    const int copies = GetParam().copies;
    // With count "2", the tab holds 4 children in the order page, Button, page, Button.
    EXPECT_EQ(ChildCount(tab), 2 * copies);
    for (int i = 0; i < copies; ++i) {
        CControlUI* page = AsContainer(tab)->ChildAt(2 * i);
        EXPECT_EQ(page->GetName().ToStdWString(), L"page");
        EXPECT_EQ(AsContainer(page)->ChildAt(0)->GetText().ToStdWString(), L"included");
        EXPECT_EQ(AsContainer(tab)->ChildAt(2 * i + 1)->GetClassName().ToStdWString(), L"Button");
    }
}

// A missing count means 1; 0 and negative counts build nothing.
INSTANTIATE_TEST_SUITE_P(Counts, IncludeCountTest,
                         ::testing::Values(IncludeCase{nullptr, 1}, IncludeCase{L"2", 2},
                                           IncludeCase{L"0", 0}, IncludeCase{L"-3", 0}));

TEST_F(LayoutBuilderTest, IncludeThatCannotLoadBuildsNothingAndTheSkinGoesOn)
{
    // A missing file, an Include with a count but no source, and a bare Include all build nothing,
    // and the label after them is still built.
    ControlPtr root = BuildMarkup(L"<Window><VerticalLayout>"
                                  L"<Include source=\"missing.xml\" count=\"3\"/>"
                                  L"<Include count=\"2\"/><Include/>"
                                  L"<Label name=\"after\"/>"
                                  L"</VerticalLayout></Window>");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root.get()), std::vector<std::wstring>{L"after"});
}

// Collects what the toolkit writes to the debugger's channel while it lives.
class CDebugRecords
{
public:
    CDebugRecords()
    {
        // The hook is set on construction and cleared in the destructor, so only output written
        // while this object lives is recorded.
        plat::SetDebugOutputHook([this](const std::string& text) { m_records.push_back(text); });
    }
    ~CDebugRecords() { plat::SetDebugOutputHook(nullptr); }

    int Count(const std::string& part) const
    {
        int found = 0;
        for (const std::string& record : m_records)
            found += record.find(part) != std::string::npos ? 1 : 0;
        return found;
    }

private:
    std::vector<std::string> m_records;
};

TEST_F(LayoutBuilderTest, IncludeCountsAboveTheLimitAreRefusedAndAFailingSourceIsTriedOnce)
{
    m_dir.WriteFile("part.xml", "<Window><Label/></Window>");
    CDebugRecords records;
    // A count equal to kMaxIncludeCount is built in full, 20000000 is refused with a single
    // message, and missing.xml is reported once even though its count is 1000.
    const std::wstring markup = L"<Window><VerticalLayout>"
                                L"<Include source=\"part.xml\" count=\"" +
                                std::to_wstring(CLayoutBuilder::kMaxIncludeCount) +
                                L"\"/>"
                                L"<Include source=\"part.xml\" count=\"20000000\"/>"
                                L"<Include source=\"missing.xml\" count=\"1000\"/>"
                                L"</VerticalLayout></Window>";
    ControlPtr root = BuildMarkup(markup.c_str());

    ASSERT_NE(root, nullptr);
    // Only the first include contributes, one label per copy.
    EXPECT_EQ(ChildCount(root.get()), CLayoutBuilder::kMaxIncludeCount);
    EXPECT_EQ(records.Count("CLayoutBuilder: include \"part.xml\" refused: its count of 20000000 is above 1000"),
              1);
    EXPECT_EQ(records.Count("CLayoutBuilder: include \"missing.xml\" could not be loaded"), 1);
}

TEST_F(LayoutBuilderTest, NestedIncludesStopAtTheCopyLimitOfTheWholeLoad)
{
    m_dir.WriteFile("leaf.xml", "<Window><Label/></Window>");
    m_dir.WriteFile("branch.xml", "<Window><Include source=\"leaf.xml\" count=\"1000\"/></Window>");
    CDebugRecords records;
    ControlPtr root = BuildMarkup(L"<Window><VerticalLayout>"
                                  L"<Include source=\"branch.xml\" count=\"1000\"/>"
                                  L"</VerticalLayout></Window>");

    ASSERT_NE(root, nullptr);
    // Every copy of branch.xml counts as one, so 10 of them and 9,990 leaves fill the limit.
    EXPECT_EQ(ChildCount(root.get()), CLayoutBuilder::kMaxIncludedCopies - 10);
    // The builder reports reaching the copy limit twice in this load.
    EXPECT_EQ(records.Count("already built 10000 included copies"), 2);
}

int NestingDepth(CControlUI* control)
{
    // The depth is counted along the first child of each level until a control with no children;
    // for example, a layout holding one empty layout gives 1.
    int depth = 0;
    while (ChildCount(control) > 0) {
        control = AsContainer(control)->ChildAt(0);
        ++depth;
    }
    return depth;
}

TEST_F(LayoutBuilderTest, FileThatIncludesItselfStopsAtTheNestingLimit)
{
    // Each level of self.xml adds one VerticalLayout before including itself again, so only
    // kMaxIncludeDepth stops the recursion.
    m_dir.WriteFile("self.xml",
                    "<Window><VerticalLayout><Include source=\"self.xml\"/></VerticalLayout></Window>");

    ControlPtr root =
        BuildMarkup(L"<Window><VerticalLayout><Include source=\"self.xml\"/></VerticalLayout></Window>");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NestingDepth(root.get()), CLayoutBuilder::kMaxIncludeDepth);
}

TEST_F(LayoutBuilderTest, ElementsNestedPastTheTreeLimitLoseTheirChildren)
{
    std::wstring markup = L"<Window>";
    // Nesting goes 50 levels past kMaxTreeDepth; the result has kMaxTreeDepth - 1 levels below the
    // root.
    for (int i = 0; i < CLayoutBuilder::kMaxTreeDepth + 50; ++i)
        markup += L"<VerticalLayout>";
    for (int i = 0; i < CLayoutBuilder::kMaxTreeDepth + 50; ++i)
        markup += L"</VerticalLayout>";
    markup += L"</Window>";

    ControlPtr root = BuildMarkup(markup.c_str());

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NestingDepth(root.get()), CLayoutBuilder::kMaxTreeDepth - 1);
}

TEST_F(LayoutBuilderTest, IncludeWithoutParentLeavesNoControlsBehind)
{
    m_dir.WriteFile("part.xml", "<Window><Label name=\"a\"/><Label name=\"b\"/></Window>");

    // A top-level Include has no parent to receive its copies, so the answer is the first
    // top-level control written after it.
    ControlPtr root = BuildMarkup(L"<Window><Include source=\"part.xml\" count=\"2\"/>"
                                  L"<Label name=\"own\"/></Window>");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName().ToStdWString(), L"own");
}

TEST_F(LayoutBuilderTest, SkinThatCannotLoadBuildsNothing)
{
    // A missing file, markup with an unclosed element and an empty skin each yield null.
    for (const wchar_t* skin : {L"missing.xml", L"<Window><Unclosed></Window>", L""}) {
        SCOPED_TRACE(testing::Message() << "skin " << CStringUI(skin).ToUtf8());
        CLayoutBuilder builder;
        EXPECT_EQ(builder.Build(skin, nullptr, nullptr, &m_manager, nullptr), nullptr);
    }
}

TEST_F(LayoutBuilderTest, ResourceSkinIncludesResourcesOfTheSameType)
{
    std::string program = "program bytes";
    // Two resources of type "xml", ids 200 and 201, are attached to the program bytes; the file is
    // then loaded as a module and made the program instance the builder reads from.
    ASSERT_TRUE(plat::AttachResources(
        program,
        {{plat::ResourceId(L"xml"), plat::ResourceId(uint16_t{200}),
          "<Window><HorizontalLayout><Include source=\"201\" count=\"2\"/></HorizontalLayout></Window>"},
         {plat::ResourceId(L"xml"), plat::ResourceId(uint16_t{201}),
          "<Window><Label name=\"r\"/></Window>"}}));
    m_dir.WriteFile("program", program);
    plat::ModuleHandle module = plat::LoadResourceModule(m_dir.WChild("program"));
    ASSERT_NE(module, nullptr);
    CWindowManagerUI::SetProgramInstance(module);

    CLayoutBuilder builder;
    // Source "201" is resolved as a resource of the same type, "xml", and count 2 places two
    // labels named "r" in the row.
    ControlPtr root(builder.Build(plat::ResourceId(uint16_t{200}), L"xml", nullptr, &m_manager, nullptr));

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root.get()), (std::vector<std::wstring>{L"r", L"r"}));
    EXPECT_EQ(builder.ResourceType().ToStdWString(), L"xml");
    CLayoutBuilder missing;
    // No resource with id 202 exists, so a fresh builder returns null.
    EXPECT_EQ(missing.Build(plat::ResourceId(uint16_t{202}), L"xml", nullptr, &m_manager, nullptr), nullptr);
}

} // namespace
