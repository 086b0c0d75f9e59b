/*
 * Loads a skin document from a program resource, markup text or a file, registers its Image, Font,
 * Default and MultiLanguage elements with the window manager, then walks the element tree creating
 * one control per element. Element names are looked up in a fixed class table first and then
 * passed to the caller's callback. Each control has its children built first, is then attached to
 * its parent, and only then receives default and element attributes while the manager is attached
 * to it. Include elements start a nested builder that shares the outermost builder's copy counter,
 * within limits on include depth, copy count and tree depth.
 */
#include "ui/core/LayoutBuilder.h"

#include <cwchar>
#include <memory>
#include <string>

#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "ui/control/Button.h"
#include "ui/control/CheckBox.h"
#include "ui/control/Container.h"
#include "ui/control/Control.h"
#include "ui/control/Edit.h"
#include "ui/control/HorizontalLayout.h"
#include "ui/control/Label.h"
#include "ui/control/Option.h"
#include "ui/control/Progress.h"
#include "ui/control/TabLayout.h"
#include "ui/control/Text.h"
#include "ui/control/VerticalLayout.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"

namespace SkinUI {

namespace {

// A null on either side is never equal, so a missing attribute matches no name.
bool SameNoCase(const wchar_t* a, const wchar_t* b)
{
    return a != nullptr && b != nullptr && CStringUI(a).EqualsNoCase(b);
}

// Any value other than "true" in some case, including a missing one, reads as false.
bool IsTrueNoCase(const wchar_t* value)
{
    return SameNoCase(value, L"true");
}

bool IsEmpty(const wchar_t* text)
{
    return text == nullptr || *text == L'\0';
}

// Each row's factory is an instance of this template, so the table holds plain function pointers
// and each call hands back a new control that the caller then owns.
template <typename T> CControlUI* Make()
{
    return std::make_unique<T>().release();
}

using ControlFactory = CControlUI* (*)();

// One element name; a row without a factory names a class of the wider toolkit family that this
// system does not build.
struct ElementClass
{
    const wchar_t* name;
    ControlFactory factory;
    bool exactCase;
};

// FindElementClass scans the rows in order and stops at the first match. Rows with a null factory
// still count as known names, and CreateControl then passes those names on to the callback.
constexpr ElementClass kElementClasses[] = {
    {L"Control", &Make<CControlUI>, false},
    {L"Container", &Make<CContainerUI>, false},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>, false},
    {L"VBox", &Make<CVerticalLayoutUI>, false},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>, false},
    {L"HBox", &Make<CHorizontalLayoutUI>, false},
    {L"TabLayout", &Make<CTabLayoutUI>, false},
    {L"TileLayout", nullptr, false},
    {L"ChildLayout", nullptr, false},
    {L"Label", &Make<CLabelUI>, false},
    {L"Text", &Make<CTextUI>, false},
    {L"Button", &Make<CButtonUI>, false},
    {L"Option", &Make<COptionUI>, false},
    {L"CheckBox", &Make<CCheckBoxUI>, false},
    {L"Progress", &Make<CProgressUI>, false},
    {L"Edit", &Make<CEditUI>, false},
    {L"RichEdit", nullptr, false},
    {L"Slider", nullptr, false},
    {L"ScrollBar", nullptr, false},
    {L"List", nullptr, false},
    {L"ListHeader", nullptr, false},
    {L"ListHeaderItem", nullptr, false},
    {L"ListTextElement", nullptr, false},
    {L"ListLabelElement", nullptr, false},
    {L"ListHBoxElement", nullptr, false},
    {L"ListContainerElement", nullptr, false},
    {L"Combo", nullptr, false},
    {L"ComboBox", nullptr, false},
    {L"DateTime", nullptr, false},
    {L"Tree", nullptr, false},
    {L"TreeView", nullptr, false},
    {L"ActiveX", nullptr, false},
    {L"WebBrowser", nullptr, false},
    {L"GifAnim", nullptr, true},
};

const ElementClass* FindElementClass(const wchar_t* elementName)
{
    if (IsEmpty(elementName))
        return nullptr;
    for (const ElementClass& row : kElementClasses) {
        const bool same =
            row.exactCase ? std::wcscmp(row.name, elementName) == 0 : SameNoCase(row.name, elementName);
        if (same)
            return &row;
    }
    return nullptr;
}

// These elements are read by RegisterResources and skipped while controls are built.
bool IsResourceElement(const wchar_t* name)
{
    return SameNoCase(name, L"Image") || SameNoCase(name, L"Font") || SameNoCase(name, L"Default") ||
           SameNoCase(name, L"MultiLanguage");
}

// The value of the first attribute whose name matches ignoring case; null when there is none.
const wchar_t* AttributeNoCase(const CXmlNode& node, const wchar_t* name)
{
    // Names are compared ignoring case, so name and NAME both answer; the first one in document
    // order wins.
    const int count = node.AttributeCount();
    for (int i = 0; i < count; ++i) {
        if (SameNoCase(node.AttributeName(i), name))
            return node.AttributeValue(i);
    }
    return nullptr;
}

int IntAttribute(const CXmlNode& node, const wchar_t* name, int fallback)
{
    const wchar_t* value = AttributeNoCase(node, name);
    // Only a missing attribute gives the fallback; a present but non-numeric value still goes to
    // ParseInt.
    return value ? ParseInt(value) : fallback;
}

void RegisterImage(const CXmlNode& node, CWindowManagerUI& manager)
{
    // An image without a name is not cached. An empty restype is passed as null, and shared="true"
    // sets the fourth argument.
    const wchar_t* name = AttributeNoCase(node, L"name");
    if (IsEmpty(name))
        return;
    const wchar_t* type = AttributeNoCase(node, L"restype");
    const ColorUI mask = ParseColor(AttributeNoCase(node, L"mask"));
    const bool keepSource = IsTrueNoCase(AttributeNoCase(node, L"shared"));
    manager.CacheImage(name, IsEmpty(type) ? nullptr : type, mask, keepSource, false);
}

void RegisterFont(const CXmlNode& node, CWindowManagerUI& manager)
{
    // A font needs a non-negative id and a face name, and its size defaults to 12. With
    // default="true" the same face is also made the manager's default font after it is cached
    // under its id.
    const int id = IntAttribute(node, L"id", -1);
    const wchar_t* face = AttributeNoCase(node, L"name");
    if (id < 0 || IsEmpty(face))
        return;
    const int size = IntAttribute(node, L"size", 12);
    const bool bold = IsTrueNoCase(AttributeNoCase(node, L"bold"));
    const bool underline = IsTrueNoCase(AttributeNoCase(node, L"underline"));
    const bool italic = IsTrueNoCase(AttributeNoCase(node, L"italic"));
    const bool shared = IsTrueNoCase(AttributeNoCase(node, L"shared"));
    manager.CacheFont(id, face, size, bold, underline, italic, shared);
    if (IsTrueNoCase(AttributeNoCase(node, L"default")))
        manager.SetDefaultFont(face, size, bold, underline, italic, shared);
}

void RegisterDefault(const CXmlNode& node, CWindowManagerUI& manager)
{
    const wchar_t* name = AttributeNoCase(node, L"name");
    if (IsEmpty(name))
        return;
    // A missing value is stored as an empty string rather than skipped, so the default entry still
    // exists for that name.
    const wchar_t* value = AttributeNoCase(node, L"value");
    manager.SetDefaultAttributes(name, value ? value : L"", IsTrueNoCase(AttributeNoCase(node, L"shared")));
}

void RegisterLanguageString(const CXmlNode& node)
{
    // The string table is static on the window manager, so no manager instance is used; a negative
    // or missing id, or a missing value, is ignored.
    const int id = IntAttribute(node, L"id", -1);
    const wchar_t* value = AttributeNoCase(node, L"value");
    if (id >= 0 && value != nullptr)
        CWindowManagerUI::SetLanguageString(id, value);
}

// A decimal resource id; anything outside 1 to 65535 names no resource.
plat::ResourceId ResourceIdFromText(const wchar_t* text)
{
    // Worked values: "42" gives 42, while "70000" and "-3" give 0, the same as no resource.
    const int32_t id = ParseInt(text);
    return plat::ResourceId(static_cast<uint16_t>(id > 0 && id <= 0xFFFF ? id : 0));
}

void LogInclude(const wchar_t* source, const std::string& what)
{
    // The record is one UTF-8 line naming the source in quotes, followed by the reason.
    const std::string record = "CLayoutBuilder: include \"" + plat::WideToUtf8(source) + "\" " + what + "\n";
    plat::OutputDebugString(record.c_str());
}

// Controls built with no parent have no owner but the caller, who only receives the first.
void DiscardOrphan(CControlUI* control)
{
    if (control != nullptr)
        control->DestroySelf();
}

} // namespace

// A table row with no factory answers null here, as does an unknown name.
CControlUI* CLayoutBuilder::CreateControlByName(const wchar_t* elementName)
{
    const ElementClass* row = FindElementClass(elementName);
    return row && row->factory ? row->factory() : nullptr;
}

bool CLayoutBuilder::IsKnownElementName(const wchar_t* elementName)
{
    return FindElementClass(elementName) != nullptr;
}

CControlUI* CLayoutBuilder::Build(const plat::ResourceId& skin, const wchar_t* type,
                                  ILayoutBuilderCallback* callback, CWindowManagerUI* manager,
                                  CControlUI* parent)
{
    // When loading fails nothing is built, so neither the callback nor the manager is called.
    if (!LoadSkin(skin, type))
        return nullptr;
    return BuildLoaded(callback, manager, parent);
}

bool CLayoutBuilder::LoadSkin(const plat::ResourceId& skin, const wchar_t* type)
{
    // A numeric id is read from the resource module with the given type. The type is remembered
    // only on this path, and that makes later includes in this document resolve as resource ids of
    // the same type.
    if (skin.IsNumber()) {
        const plat::ModuleHandle module = CWindowManagerUI::ResourceModule();
        const plat::ResourceId resourceType(type ? type : L"");
        plat::ResourceHandle resource = plat::FindResource(module, skin, resourceType);
        if (resource == nullptr)
            return false;
        plat::ResourceData data = plat::LoadResource(module, resource);
        if (data == nullptr)
            return false;
        const void* bytes = plat::LockResource(data);
        const uint32_t size = plat::SizeofResource(module, resource);
        if (bytes == nullptr || !m_document.LoadBytes(bytes, size, XmlEncoding::Utf8))
            return false;
        m_resourceType = type ? type : L"";
        return true;
    }
    // A name beginning with '<' is parsed as markup in place; anything else is read as a UTF-8
    // skin file.
    const wchar_t* text = skin.name.c_str();
    if (text[0] == L'<')
        return m_document.LoadText(text);
    return m_document.LoadSkinFile(text, XmlEncoding::Utf8);
}

CControlUI* CLayoutBuilder::BuildLoaded(ILayoutBuilderCallback* callback, CWindowManagerUI* manager,
                                        CControlUI* parent)
{
    // The callback is stored before anything else so CreateControl can reach it during the walk,
    // including on a repeated build.
    m_callback = callback;
    const CXmlNode root = m_document.Root();
    if (!root.IsValid())
        return nullptr;
    // Without a manager no resources or window attributes are registered, but controls are still
    // built.
    if (manager != nullptr) {
        RegisterResources(root, *manager);
        // Window attributes apply only when the root element is named Window and the manager
        // already has a window handle; each root attribute is passed on as it stands.
        if (SameNoCase(root.Name(), L"Window") && manager->GetWindowHandle() != nullptr) {
            const int count = root.AttributeCount();
            for (int i = 0; i < count; ++i)
                manager->ApplyWindowAttribute(root.AttributeName(i), root.AttributeValue(i));
        }
    }
    return BuildChildren(root, parent, manager);
}

void CLayoutBuilder::RegisterResources(const CXmlNode& root, CWindowManagerUI& manager)
{
    // Only direct children of the root are read here; resource elements found deeper are skipped
    // by BuildLevel.
    for (CXmlNode node = root.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        const wchar_t* name = node.Name();
        if (SameNoCase(name, L"Image"))
            RegisterImage(node, manager);
        else if (SameNoCase(name, L"Font"))
            RegisterFont(node, manager);
        else if (SameNoCase(name, L"Default"))
            RegisterDefault(node, manager);
        else if (SameNoCase(name, L"MultiLanguage"))
            RegisterLanguageString(node);
    }
}

CControlUI* CLayoutBuilder::CreateControl(const wchar_t* elementName)
{
    // The built-in table is tried first, so a callback cannot replace a built-in class. It sees
    // only unknown names and table names that have no factory.
    if (CControlUI* control = CreateControlByName(elementName))
        return control;
    return m_callback ? m_callback->CreateCustomControl(elementName) : nullptr;
}

CControlUI* CLayoutBuilder::BuildChildren(const CXmlNode& element, CControlUI* parent,
                                          CWindowManagerUI* manager)
{
    // m_baseDepth is zero for a top-level builder and the Include element's depth for a nested
    // one, so included trees count toward kMaxTreeDepth.
    return BuildLevel(element, parent, manager, m_baseDepth);
}

CControlUI* CLayoutBuilder::BuildLevel(const CXmlNode& element, CControlUI* parent, CWindowManagerUI* manager,
                                       int depth)
{
    // Holds the first control built at this level, which is what the caller receives.
    CControlUI* result = nullptr;
    for (CXmlNode node = element.FirstChild(); node.IsValid(); node = node.NextSibling()) {
        const wchar_t* name = node.Name();
        if (IsResourceElement(name))
            continue;
        if (SameNoCase(name, L"Include")) {
            BuildInclude(node, parent, manager, depth);
            continue;
        }
        // Tree nodes belong to the tree control, which this toolkit does not build.
        if (SameNoCase(name, L"TreeNode"))
            continue;
        // An element that neither the table nor the callback turns into a control is skipped
        // together with its whole subtree.
        CControlUI* control = CreateControl(name);
        if (control == nullptr)
            continue;

        // Children are built before the control is attached to its parent. Worked number: a
        // control at depth 254 gets children at 255, but one at 255 would need 256, which is not
        // below kMaxTreeDepth, so its children are dropped.
        if (node.HasChildren() && depth + 1 < kMaxTreeDepth)
            BuildLevel(node, control, manager, depth + 1);

        if (parent != nullptr) {
            // cover is compared exactly, so only lowercase "true" makes the control an overlay,
            // and an overlay is not added as a child.
            const wchar_t* cover = node.FindAttributeValue(L"cover");
            if (cover != nullptr && std::wcscmp(cover, L"true") == 0) {
                parent->SetOverlay(control);
            } else {
                // A parent that offers no container interface ends this level at once: the new
                // control is destroyed and null is returned, even when earlier siblings were
                // already attached.
                auto* container = static_cast<IContainerUI*>(parent->FindInterface(L"IContainer"));
                if (container == nullptr) {
                    control->DestroySelf();
                    return nullptr;
                }
                // A child the container refuses is destroyed, and its attributes are never
                // applied.
                if (!container->AddChild(control)) {
                    control->DestroySelf();
                    continue;
                }
            }
        }

        // The manager is attached only while attributes are set, so attribute handlers can reach
        // it. The manager's defaults for this element name are applied before the element's own
        // attributes.
        if (manager != nullptr) {
            control->AttachManager(manager, nullptr, false);
            if (const wchar_t* defaults = manager->DefaultAttributesFor(name))
                control->SetAttributeList(defaults);
        }
        const int count = node.AttributeCount();
        for (int i = 0; i < count; ++i)
            control->SetAttribute(node.AttributeName(i), node.AttributeValue(i));
        // The control is detached again afterwards, leaving the finished tree unattached.
        if (manager != nullptr)
            control->AttachManager(nullptr, nullptr, false);

        // With a parent, every control stays in the tree. Without one, only the first survives and
        // each later sibling is destroyed.
        if (result == nullptr)
            result = control;
        else if (parent == nullptr)
            DiscardOrphan(control);
    }
    return result;
}

void CLayoutBuilder::BuildInclude(const CXmlNode& element, CControlUI* parent, CWindowManagerUI* manager,
                                  int depth)
{
    // An Include with no attributes, no source, or at kMaxIncludeDepth or deeper builds nothing.
    // count defaults to 1, and zero or a negative count runs no copies.
    if (!element.HasAttributes())
        return;
    const wchar_t* countText = element.FindAttributeValue(L"count");
    const int count = countText ? ParseInt(countText) : 1;
    const wchar_t* source = element.FindAttributeValue(L"source");
    if (source == nullptr || m_includeDepth >= kMaxIncludeDepth)
        return;
    // An oversized count is refused outright and logged rather than built in part.
    if (count > kMaxIncludeCount) {
        LogInclude(source, "refused: its count of " + std::to_string(count) + " is above " +
                               std::to_string(kMaxIncludeCount));
        return;
    }

    // The nested builder keeps the current tree depth and points at the same copy counter, so
    // kMaxIncludedCopies covers every nested level together. Worked number: an include of count
    // 1000 whose file holds another include of count 1000 stops once 10000 copies are counted, not
    // 1000000.
    CLayoutBuilder included;
    included.m_includeDepth = m_includeDepth + 1;
    included.m_baseDepth = depth;
    included.m_includedCopies = m_includedCopies;
    for (int i = 0; i < count; ++i) {
        // The check comes before each copy, so the limit is reached exactly and the rest of this
        // include's copies are dropped with one log record.
        if (*m_includedCopies >= kMaxIncludedCopies) {
            LogInclude(source, "stopped: this layout already built " + std::to_string(kMaxIncludedCopies) +
                                   " included copies");
            return;
        }
        ++*m_includedCopies;
        CControlUI* built = nullptr;
        // The first copy loads the source and later copies reuse the loaded document. When the
        // outer document came from a resource, the source text is read as a numeric id of that
        // resource type; otherwise it is passed on as markup or a file name.
        if (included.m_document.IsLoaded())
            built = included.BuildLoaded(m_callback, manager, parent);
        else if (!m_resourceType.IsEmpty())
            built = included.Build(ResourceIdFromText(source), m_resourceType.GetData(), m_callback, manager,
                                   parent);
        else
            built = included.Build(source, nullptr, m_callback, manager, parent);
        // With no parent, nothing owns the built copy, so it is destroyed at once.
        if (parent == nullptr)
            DiscardOrphan(built);
        // A source that cannot be loaded now will not load on the next copy either.
        if (!included.m_document.IsLoaded()) {
            LogInclude(source, "could not be loaded");
            return;
        }
    }
}

} // namespace SkinUI
