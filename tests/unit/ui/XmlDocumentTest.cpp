/*
 * Checks how CXmlDocument parses wide skin text into an element table and how CXmlNode handles
 * walk it. Most tests compare Describe's rendering: an element's name is followed by its
 * attributes in parentheses joined by ';', its text in braces and its children in brackets, and
 * siblings are separated by spaces. Other tests read nodes directly. They pin down the attribute
 * limit and lookup rules, what an invalid node returns, how the element table grows, and that each
 * load or Clear starts from an empty table.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "ui/core/XmlDocument.h"

using SkinUI::CXmlDocument;
using SkinUI::CXmlNode;
using xmltest::Describe;

namespace {

// Pairs an input text with the Describe rendering it must produce; an empty tree marks a case that
// may fail to load.
struct ParseCase
{
    const wchar_t* text;
    const wchar_t* tree;
};

TEST(XmlDocument, ParsesTheSkinSubset)
{
    // A closing tag with nothing open ends the text: "<a/></b>anything <at all" keeps only a,
    // while "<a/><b/>" shows that top-level siblings are otherwise read.
    const ParseCase cases[] = {
        {L"<a/>", L"a"},
        {L"<a />", L"a"},
        {L"<a></a>", L"a"},
        {L"<a\n\t/>", L"a"},
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- skin --><Window size=\"650,360\"/>",
         L"Window(size=650,360)"},
        {L"<Window><VerticalLayout><Button name=\"a\"/><Label/></VerticalLayout><Edit/></Window>",
         L"Window[VerticalLayout[Button(name=a) Label] Edit]"},
        {L"<a><b/><!-- between --><c/><?pi x?><d/></a>", L"a[b c d]"},
        {L"<ns:a_b1 x=\"1\"/>", L"ns:a_b1(x=1)"},
        {L"<L\u00E9gende \u00E9t\u00E9=\"1\"/>", L"L\u00E9gende(\u00E9t\u00E9=1)"},
        // Names of every length around the two-at-a-time step, and letters outside ASCII at an odd
        // or even place, followed by ASCII again.
        {L"<a b=\"1\" cd=\"2\" efg=\"3\" hijk=\"4\"/>", L"a(b=1;cd=2;efg=3;hijk=4)"},
        {L"<x\u00E9y z\u00E9=\"1\" \u00E9z_1=\"2\"/>", L"x\u00E9y(z\u00E9=1;\u00E9z_1=2)"},
        {L"<a x=\"&lt;\" y=\"2\">t</a>", L"a(x=<;y=2){t}"},
        {L"<a x=\"#FF000000\" y=\"#FF00000\" z=\"a long value that goes on &amp; on\"/>",
         L"a(x=#FF000000;y=#FF00000;z=a long value that goes on & on)"},
        {L"< a/>", L"a"},
        {L"<a></ a >", L"a"},
        {L"<a/><b/>", L"a b"},
        {L"<a/></b>anything <at all", L"a"},
        {L"<a>text<b/></a>", L"a{text}[b]"},
        {L"<a>  spaced\n text </a>", L"a{  spaced\n text }"},
        {L"<a x=\" v  \n\"/>", L"a(x= v  \n)"},
        {L"<a x=''/>", L""},
    };
    for (const auto& c : cases) {
        CXmlDocument doc;
        const bool loaded = doc.LoadText(c.text);
        // A case with an empty tree passes either by failing to load or by loading to an empty
        // rendering; the single-quoted attribute is the one such case.
        if (*c.tree == 0 && !loaded)
            continue;
        ASSERT_TRUE(loaded) << c.text << " " << doc.LastError();
        EXPECT_EQ(Describe(doc), c.tree) << c.text;
    }
}

TEST(XmlDocument, ReadsTheSkinsAttributeQuirks)
{
    // Only the five named references, in exact case and with their semicolon, are replaced, and in
    // a single pass: "&amp;amp;" becomes "&amp;", while "&#65;" stays as written. An attribute may
    // follow a closing quote with no space, and whitespace may surround '='.
    const ParseCase cases[] = {
        {L"<Button disabledtextcolor=\"#00FFFFFF\"align=\"center\"/>",
         L"Button(disabledtextcolor=#00FFFFFF;align=center)"},
        {L"<Edit borderround =\"2,2\"/>", L"Edit(borderround=2,2)"},
        {L"<Edit borderround= \"2,2\" font=\"1\"/>", L"Edit(borderround=2,2;font=1)"},
        {L"<Button text=\"Install &gt;&gt;\"/>", L"Button(text=Install >>)"},
        {L"<a x=\"&lt;1&gt;\" y=\"2\" z=\"&quot;&apos;&amp;\"/>", L"a(x=<1>;y=2;z=\"'&)"},
        {L"<a x=\"&#65;&#x41;\"/>", L"a(x=&#65;&#x41;)"},
        {L"<a x=\"&&\" y=\"&amp\" z=\"&AMP;\" w=\"&amp;amp;\"/>", L"a(x=&&;y=&amp;z=&AMP;;w=&amp;)"},
        {L"<a>&lt;b&gt; &amp; c<b/></a>", L"a{<b> & c}[b]"},
        {L"<a>&amp;&amp;&amp;</a>", L"a{&&&}"},
        {L"<a x=\"1\" ></a>", L"a(x=1)"},
        {L"<a x=\"1\"/>", L"a(x=1)"},
    };
    for (const auto& c : cases) {
        CXmlDocument doc(c.text);
        ASSERT_TRUE(doc.IsLoaded()) << c.text << " " << doc.LastError();
        EXPECT_EQ(Describe(doc), c.tree) << c.text;
    }
}

TEST(XmlDocument, EmptyElementsHaveNoAttributesChildrenOrText)
{
    for (const wchar_t* text : {L"<r><a/></r>", L"<r><a /></r>"}) {
        CXmlDocument doc(text);
        const CXmlNode a = doc.Root().FirstChild();
        ASSERT_TRUE(a.IsValid()) << text;
        EXPECT_STREQ(a.Name(), L"a");
        EXPECT_FALSE(a.HasAttributes());
        EXPECT_FALSE(a.HasChildren());
        // A valid node with no text gives an empty string, whereas an invalid node gives nullptr.
        EXPECT_STREQ(a.Value(), L"");
        EXPECT_FALSE(a.NextSibling().IsValid());
    }
}

TEST(XmlDocument, TextsWithoutElementsLoadWithNoRoot)
{
    // Whitespace, a comment, a declaration or a stray closing tag each load successfully without a
    // root; after "</a>" the "<b/>" is never read.
    for (const wchar_t* text : {L"", L"   \r\n\t", L"<!-- only a comment -->", L"<?xml version=\"1.0\"?>\n",
                                L"</a>", L"</a><b/>"}) {
        CXmlDocument doc;
        EXPECT_TRUE(doc.LoadText(text)) << text;
        EXPECT_TRUE(doc.IsLoaded());
        EXPECT_FALSE(doc.Root().IsValid()) << text;
        // A count of 1 is only the reserved entry 0, so no element was stored.
        EXPECT_EQ(doc.ElementCount(), 1u) << text;
    }
}

TEST(XmlDocument, RootAndItsChildrenMayStayOpenAtTheEnd)
{
    // The end of the text closes whatever is still open and keeps the text and children read so
    // far; an unfinished comment is dropped.
    const ParseCase cases[] = {
        {L"<Window>", L"Window"},
        {L"<Window size=\"1,2\">", L"Window(size=1,2)"},
        {L"<Window>caption", L"Window{caption}"},
        {L"<Window>a &amp; b", L"Window{a & b}"},
        {L"<Window><Child/>", L"Window[Child]"},
        {L"<Window>&amp;x<Child>", L"Window{&x}[Child]"},
        {L"<Window><Child>", L"Window[Child]"},
        {L"<Window><Child>text", L"Window[Child{text}]"},
        {L"<Window><Child x=\"1\"><Grand/></Child>", L"Window[Child(x=1)[Grand]]"},
        {L"<Window><!-- open comment", L"Window"},
        {L"<Window>\n  <Child/>\n  ", L"Window{\n  }[Child]"},
    };
    for (const auto& c : cases) {
        CXmlDocument doc(c.text);
        ASSERT_TRUE(doc.IsLoaded()) << c.text << " " << doc.LastError();
        EXPECT_EQ(Describe(doc), c.tree) << c.text;
    }
}

TEST(XmlDocument, NodesWalkParentsChildrenAndSiblings)
{
    CXmlDocument doc(L"<r><a><b/></a><c/></r>");
    const CXmlNode r = doc.Root();
    const CXmlNode a = r.FirstChild();
    const CXmlNode b = a.FirstChild();
    const CXmlNode c = a.NextSibling();
    EXPECT_STREQ(b.Name(), L"b");
    EXPECT_STREQ(c.Name(), L"c");
    EXPECT_STREQ(b.Parent().Name(), L"a");
    EXPECT_STREQ(c.Parent().Name(), L"r");
    EXPECT_FALSE(r.Parent().IsValid());
    EXPECT_FALSE(r.NextSibling().IsValid());
    EXPECT_FALSE(c.NextSibling().IsValid());
    EXPECT_FALSE(b.FirstChild().IsValid());
}

TEST(XmlDocument, SeventyAttributesShowTheFirstSixtyFour)
{
    std::wstring text = L"<a";
    // The tag gets 70 attributes, k0 to k69 with values v0 to v69, and only the first 64 are
    // stored.
    for (int i = 0; i < 70; ++i)
        text += L" k" + std::to_wstring(i) + L"=\"v" + std::to_wstring(i) + L"\"";
    text += L"/>";
    CXmlDocument doc(text.c_str());
    const CXmlNode a = doc.Root();
    ASSERT_TRUE(a.IsValid()) << doc.LastError();
    EXPECT_EQ(a.AttributeCount(), 64);
    EXPECT_STREQ(a.AttributeName(63), L"k63");
    EXPECT_STREQ(a.AttributeValue(63), L"v63");
    // On a valid node, an index past the last attribute gives an empty string, not nullptr.
    EXPECT_STREQ(a.AttributeName(64), L"");
    EXPECT_STREQ(a.AttributeValue(64), L"");
    EXPECT_TRUE(a.FindAttributeValue(L"k63") != nullptr);
    EXPECT_EQ(a.FindAttributeValue(L"k64"), nullptr);
    wchar_t buffer[8] = {};
    // k64 was never stored, so the lookup fails.
    EXPECT_FALSE(a.FindAttribute(L"k64", buffer, 7));
}

TEST(XmlDocument, EveryElementKeepsItsOwnAttributesInALargeDocument)
{
    // Enough attributes that their table grows several times while the elements are read.
    std::wstring text = L"<r>";
    // 1500 elements with three attributes each make 4500 attribute entries.
    for (int i = 0; i < 1500; ++i)
        text += L"<e n=\"" + std::to_wstring(i) + L"\" a=\"x\" b=\"&amp;" + std::to_wstring(i) + L"\"/>";
    text += L"</r>";
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(text.c_str()));
    int i = 0;
    // After the table has grown, each element must still read its own three attributes, including
    // the decoded '&' in b.
    for (CXmlNode e = doc.Root().FirstChild(); e.IsValid(); e = e.NextSibling(), ++i) {
        ASSERT_EQ(e.AttributeCount(), 3) << i;
        EXPECT_EQ(std::wstring(e.AttributeValue(0)), std::to_wstring(i));
        EXPECT_STREQ(e.AttributeName(2), L"b");
        EXPECT_EQ(std::wstring(e.FindAttributeValue(L"b")), L"&" + std::to_wstring(i));
    }
    EXPECT_EQ(i, 1500);
    // The root carries none of its children's attributes.
    EXPECT_EQ(doc.Root().AttributeCount(), 0);
}

TEST(XmlDocument, AnUnclosedDocumentKeepsTheAttributesOfItsOpenElements)
{
    // r and s are both still open at the end of the text; their attributes and s's text must
    // survive the implicit close.
    CXmlDocument doc(L"<r a=\"1\"><s b=\"2\" c=\"3\">text");
    ASSERT_TRUE(doc.IsLoaded()) << doc.LastError();
    EXPECT_STREQ(doc.Root().FindAttributeValue(L"a"), L"1");
    const CXmlNode s = doc.Root().FirstChild();
    EXPECT_EQ(s.AttributeCount(), 2);
    EXPECT_STREQ(s.AttributeValue(1), L"3");
    EXPECT_STREQ(s.Value(), L"text");
}

TEST(XmlDocument, AttributeLookupsAreExactAndFirstWins)
{
    // Name differs from name only in case, and name appears twice.
    CXmlDocument doc(L"<a Name=\"upper\" name=\"first\" name=\"second\"/>");
    const CXmlNode a = doc.Root();
    // Lookups compare names exactly, and the first of two duplicate names wins.
    EXPECT_STREQ(a.FindAttributeValue(L"name"), L"first");
    EXPECT_STREQ(a.FindAttributeValue(L"Name"), L"upper");
    EXPECT_EQ(a.FindAttributeValue(L"NAME"), nullptr);
    // A negative index gives an empty string, the same as an index past the end.
    EXPECT_STREQ(a.AttributeName(-1), L"");
}

TEST(XmlDocument, FindAttributeCopiesAtMostTheCapacity)
{
    CXmlDocument doc(L"<a text=\"Installing\"/>");
    const CXmlNode a = doc.Root();
    wchar_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // With capacity 5, exactly five characters are copied and the sixth slot keeps '#', so this
    // cut copy has no terminator written, yet the call still returns true.
    EXPECT_TRUE(a.FindAttribute(L"text", buffer, 5));
    EXPECT_EQ(std::wstring(buffer, 6), L"Insta#");
    wchar_t roomy[32] = {};
    // With room to spare the whole value fits; the zeroed buffer holds a terminator either way.
    EXPECT_TRUE(a.FindAttribute(L"text", roomy, 31));
    EXPECT_STREQ(roomy, L"Installing");
}

TEST(XmlDocument, InvalidNodesAnswerSafely)
{
    // A default-constructed node is invalid, and each accessor answers with nullptr, false, zero
    // or another invalid node.
    const CXmlNode none;
    wchar_t buffer[4] = {};
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Name(), nullptr);
    EXPECT_EQ(none.Value(), nullptr);
    EXPECT_FALSE(none.FirstChild().IsValid());
    EXPECT_FALSE(none.NextSibling().IsValid());
    EXPECT_FALSE(none.Parent().IsValid());
    EXPECT_FALSE(none.HasChildren());
    EXPECT_FALSE(none.HasAttributes());
    EXPECT_EQ(none.AttributeCount(), 0);
    EXPECT_EQ(none.AttributeName(0), nullptr);
    EXPECT_EQ(none.AttributeValue(0), nullptr);
    EXPECT_FALSE(none.FindAttribute(L"x", buffer, 3));
    EXPECT_EQ(none.FindAttributeValue(L"x"), nullptr);
    EXPECT_FALSE(CXmlDocument().Root().IsValid());
}

TEST(XmlDocument, CopiedNodesKeepTheirMappedAttributes)
{
    CXmlDocument doc(L"<a x=\"1\" y=\"2\"><b z=\"3\"/></a>");
    CXmlNode a = doc.Root();
    EXPECT_EQ(a.AttributeCount(), 2);
    // The copy keeps reading a's attributes after a itself moves on to the child b.
    const CXmlNode copy = a;
    a = a.FirstChild();
    EXPECT_STREQ(copy.AttributeValue(1), L"2");
    EXPECT_STREQ(a.AttributeValue(0), L"3");
    EXPECT_EQ(a.AttributeCount(), 1);
}

TEST(XmlDocument, TheElementTableGrowsByHalfPlusFiveHundred)
{
    struct Case
    {
        int elements;
        uint32_t capacity;
    };
    // The count includes the reserved entry 0.
    const Case cases[] = {{0, 500}, {499, 500}, {500, 1250}, {1249, 1250}, {1250, 2375}};
    for (const auto& c : cases) {
        std::wstring text = L"<r>";
        // The loop starts at 1 because r itself is one of the counted elements.
        for (int i = 1; i < c.elements; ++i)
            text += L"<e/>";
        // With no elements the text must be empty, since "<r>" alone would store one element.
        if (c.elements == 0)
            text.clear();
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadText(text.c_str()));
        EXPECT_EQ(doc.ElementCount(), static_cast<uint32_t>(c.elements + 1));
        EXPECT_EQ(doc.ElementCapacity(), c.capacity) << c.elements;
    }
    std::wstring deep;
    // 3000 nested elements must load and be reachable one FirstChild at a time.
    for (int i = 0; i < 3000; ++i)
        deep += L"<e>";
    for (int i = 0; i < 3000; ++i)
        deep += L"</e>";
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadText(deep.c_str())) << doc.LastError();
    CXmlNode node = doc.Root();
    int depth = 0;
    for (; node.IsValid(); node = node.FirstChild())
        ++depth;
    EXPECT_EQ(depth, 3000);
}

TEST(XmlDocument, EveryLoadStartsFromAnEmptyTable)
{
    CXmlDocument doc(L"<a><b/><c/></a>");
    EXPECT_EQ(doc.ElementCount(), 4u);
    ASSERT_TRUE(doc.LoadText(L"<z/>"));
    // The second load replaces the table instead of adding to it: only z and entry 0 remain.
    EXPECT_EQ(doc.ElementCount(), 2u);
    EXPECT_EQ(Describe(doc), L"z");
    doc.Clear();
    EXPECT_FALSE(doc.IsLoaded());
    EXPECT_FALSE(doc.Root().IsValid());
    // A null text fails to load.
    EXPECT_FALSE(doc.LoadText(nullptr));
}

} // namespace
