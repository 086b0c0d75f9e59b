#pragma once

#include "platform/Resources.h"
#include "ui/core/UIString.h"
#include "ui/core/XmlDocument.h"

namespace SkinUI {

class CControlUI;
class CWindowManagerUI;

// Creates the controls of element names the builder's own table does not know.
class ILayoutBuilderCallback
{
public:
    // A new control for the element name, owned by the caller; null when the name means nothing.
    virtual CControlUI* CreateCustomControl(const wchar_t* elementName) = 0;

protected:
    ~ILayoutBuilderCallback() = default;
};

// Turns one skin document into a tree of controls: registers its resources and window attributes
// with the window manager, creates one control per element and hands each its attributes.
class CLayoutBuilder
{
public:
    // Includes nested deeper than this are skipped, so a file that includes itself ends.
    static constexpr int kMaxIncludeDepth = 8;
    // An include asking for more copies than this is refused; one layout load builds at most
    // kMaxIncludedCopies copies of included files in all, however they nest.
    static constexpr int kMaxIncludeCount = 1000;
    static constexpr int kMaxIncludedCopies = 10000;
    // Elements nested deeper than this in the built tree lose their children, which keeps every
    // walk of the tree well inside the stack.
    static constexpr int kMaxTreeDepth = 256;

    CLayoutBuilder() = default;
    CLayoutBuilder(const CLayoutBuilder&) = delete;
    CLayoutBuilder& operator=(const CLayoutBuilder&) = delete;

    // skin is an integer resource id of the given type, markup text starting with "<", or the name
    // of a skin file (type null). Answers the first top-level control, null when none was built or
    // the skin could not be loaded. The tree belongs to the caller (or to parent).
    CControlUI* Build(const plat::ResourceId& skin, const wchar_t* type, ILayoutBuilderCallback* callback,
                      CWindowManagerUI* manager, CControlUI* parent = nullptr);
    // Builds the document loaded already; may run again to build another copy.
    CControlUI* BuildLoaded(ILayoutBuilderCallback* callback, CWindowManagerUI* manager,
                            CControlUI* parent = nullptr);
    CControlUI* BuildChildren(const CXmlNode& element, CControlUI* parent, CWindowManagerUI* manager);

    CXmlDocument& Document() { return m_document; }
    const CXmlDocument& Document() const { return m_document; }
    ILayoutBuilderCallback* Callback() const { return m_callback; }
    // Empty unless the document came from a program resource.
    const CStringUI& ResourceType() const { return m_resourceType; }

    // A control of the class an element name stands for; null for a name this toolkit has no class
    // for. Case is ignored except for "GifAnim".
    static CControlUI* CreateControlByName(const wchar_t* elementName);
    // True for every element name of the toolkit's class table, also for the classes this system
    // does not build (their elements go to CreateCustomControl).
    static bool IsKnownElementName(const wchar_t* elementName);

private:
    bool LoadSkin(const plat::ResourceId& skin, const wchar_t* type);
    void RegisterResources(const CXmlNode& root, CWindowManagerUI& manager);
    // depth: how deep in the built tree the element's children land.
    CControlUI* BuildLevel(const CXmlNode& element, CControlUI* parent, CWindowManagerUI* manager, int depth);
    void BuildInclude(const CXmlNode& element, CControlUI* parent, CWindowManagerUI* manager, int depth);
    CControlUI* CreateControl(const wchar_t* elementName);

    CXmlDocument m_document;
    ILayoutBuilderCallback* m_callback = nullptr;
    CStringUI m_resourceType;
    // How many includes deep this builder's document sits, and how deep in the tree its top level lands.
    int m_includeDepth = 0;
    int m_baseDepth = 0;
    // Copies of included files built so far in this load, counted by the outermost builder.
    int m_ownIncludedCopies = 0;
    int* m_includedCopies = &m_ownIncludedCopies;
};

} // namespace SkinUI
