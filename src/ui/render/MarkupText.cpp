/*
 * Lays out text with inline tags for fonts, colours, links, images, paragraphs, raw spans and
 * selected spans inside a rectangle, and either draws it or, with kDT_CalcRect, measures it.
 * DrawMarkupText expands language tokens, measures once when the text must be aligned, and then
 * runs a CMarkupLayout. The layout walks the text element by element. When drawing, it handles
 * each line in two passes: a measuring pass finds where the line ends and how wide and high it is,
 * then a drawing pass goes back to the state saved at the line's start and draws the same
 * elements. Line-break and cluster boundaries come from the platform, computed once on the text as
 * it is shown, without its tags.
 */
#include "ui/render/MarkupText.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/Text.h"
#include "ui/core/ResourceFont.h"
#include "ui/core/ResourceImage.h"
#include "ui/core/UIAttributes.h"
#include "ui/core/WindowManager.h"
#include "ui/render/DrawEngine.h"
#include "ui/render/ImageDescription.h"

namespace SkinUI {

namespace {

// Ids given to the fonts that markup creates; the atomic counter returns a distinct id on every
// call, from any thread.
std::atomic<int> g_nextMarkupFontId{kFirstMarkupFontId};

// Offsets and line heights are kept within this range so that no sum of them overflows.
constexpr int64_t kCoordinateLimit = 1 << 28;

// Every coordinate the layout adds to passes through this clamp. For example, an {x} of 2000000000
// leaves m_x at 268435456 instead of wrapping.
int ClampCoordinate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

constexpr int kMaxMarkupFontSize = 2048;

// Vertical alignments set by {v}; when no {v} is open, elements sit at the bottom of the line.
constexpr int kAlignTop = 0;
constexpr int kAlignCenter = 4;
constexpr int kAlignBottom = 8;

bool IsBlank(wchar_t ch)
{
    return ch != L'\0' && static_cast<uint32_t>(ch) <= 32;
}

// The two bracket kinds are interchangeable and may be mixed, so "{b>" is also read as a tag.
bool IsTagOpen(wchar_t ch)
{
    return ch == L'{' || ch == L'<';
}

bool IsTagClose(wchar_t ch)
{
    return ch == L'}' || ch == L'>';
}

// One tag: its letter, whether it closes, its argument text and where the text goes on after it.
struct Tag
{
    wchar_t letter = 0;
    bool closing = false;
    // args to argsEnd is the tag's text after the letter and any leading blanks, up to but not
    // including the closer.
    const wchar_t* args = nullptr;
    const wchar_t* argsEnd = nullptr;
    // Points past the closer, or at the terminator when the tag is never closed, in which case the
    // rest of the text becomes its arguments.
    const wchar_t* next = nullptr;

    CStringUI Args() const { return CStringUI(args, static_cast<int>(argsEnd - args)); }
};

bool ReadTag(const wchar_t* p, Tag& tag)
{
    if (!IsTagOpen(p[0]))
        return false;
    const wchar_t* q = p + 1;
    tag.closing = *q == L'/';
    if (tag.closing)
        ++q;
    if (*q < L'a' || *q > L'z')
        return false;
    tag.letter = *q++;
    // An opening letter must be followed by a blank or the closer, so "{bold}" is plain text; a
    // closing tag takes whatever follows its letter as arguments.
    if (!tag.closing && !IsBlank(*q) && !IsTagClose(*q))
        return false;
    while (IsBlank(*q))
        ++q;
    tag.args = q;
    while (*q != L'\0' && !IsTagClose(*q))
        ++q;
    tag.argsEnd = q;
    tag.next = *q != L'\0' ? q + 1 : q;
    return true;
}

bool IsRawEnd(const wchar_t* p)
{
    // Only a closing r tag ends a raw span; every other tag inside the span is shown as text.
    return IsTagOpen(p[0]) && p[1] == L'/' && p[2] == L'r';
}

// The character an escape sequence stands for, or 0.
wchar_t ReadEscape(const wchar_t* p)
{
    // The three characters are checked in order, so no read goes past the terminator. "<{>" gives
    // "{", "<}>" gives "}", "{<}" gives "<" and "{>}" gives ">".
    if (p[0] == L'\0' || p[1] == L'\0' || p[2] == L'\0')
        return 0;
    if (p[0] == L'<' && p[2] == L'>' && (p[1] == L'{' || p[1] == L'}'))
        return p[1];
    if (p[0] == L'{' && p[2] == L'}' && (p[1] == L'<' || p[1] == L'>'))
        return p[1];
    return 0;
}

// Signed 32-bit hexadecimal with an optional "#", saturating at the ends of the range.
int32_t ReadSignedHex(const wchar_t* p)
{
    if (*p == L'#')
        ++p;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        p += 2;
    int64_t value = 0;
    for (;; ++p) {
        int digit;
        if (*p >= L'0' && *p <= L'9')
            digit = *p - L'0';
        else if (*p >= L'a' && *p <= L'f')
            digit = *p - L'a' + 10;
        else if (*p >= L'A' && *p <= L'F')
            digit = *p - L'A' + 10;
        else
            break;
        // Capping the value at 2^32 keeps long digit strings from overflowing, and the final clamp
        // saturates. So "FFFFFFFF" gives 0x7FFFFFFF and "-FFFFFFFFF" gives INT32_MIN.
        value = std::min<int64_t>(value * 16 + digit, int64_t{1} << 32);
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Stands for an inline image in the shown text, so the boundary rules treat the image as one
// object.
constexpr wchar_t kObjectReplacement = 0xFFFC;

// Boundary flags (plat::TextBoundaries) for every position of the marked-up text, found on the text
// as it is shown: tags drop out, escapes count as their character and an image as one object, so a
// tag inside a word makes no break point. A tag's position carries the flags of the text after it.
std::vector<uint8_t> MarkupBoundaries(const CStringUI& markup)
{
    const wchar_t* text = markup.GetData();
    const size_t length = static_cast<size_t>(markup.GetLength());
    std::wstring shown;
    // where[i] is the position in the markup of shown character i.
    std::vector<size_t> where;
    const auto add = [&](wchar_t ch, size_t position) {
        shown += ch;
        where.push_back(position);
    };
    bool raw = false;
    size_t p = 0;
    while (p < length) {
        Tag tag;
        if (raw && IsRawEnd(text + p) && ReadTag(text + p, tag)) {
            raw = false;
            p = static_cast<size_t>(tag.next - text);
        } else if (raw) {
            add(text[p], p);
            ++p;
        } else if (const wchar_t escaped = ReadEscape(text + p)) {
            add(escaped, p);
            p += 3;
        } else if (ReadTag(text + p, tag)) {
            // Only tags that show something add to the shown text: an image with arguments adds
            // one object, and opening {n} or {p} adds a line feed. Every other tag vanishes.
            if (!tag.closing && tag.letter == L'r')
                raw = true;
            else if (!tag.closing && tag.letter == L'i' && tag.args < tag.argsEnd)
                add(kObjectReplacement, p);
            else if (!tag.closing && (tag.letter == L'n' || tag.letter == L'p'))
                add(L'\n', p);
            p = static_cast<size_t>(tag.next - text);
        } else {
            add(text[p], p);
            ++p;
        }
    }
    // Relies on the platform returning one entry for each shown character plus one for the end,
    // which is read below as found[shown.size()].
    const std::vector<uint8_t> found = plat::TextBoundaries(shown);
    std::vector<uint8_t> flags(length + 1, 0);
    std::vector<bool> isText(length + 1, false);
    for (size_t i = 0; i < where.size(); ++i) {
        flags[where[i]] = found[i];
        isText[where[i]] = true;
    }
    flags[length] = found[shown.size()];
    // Positions with no shown character, such as tag bodies and the last two characters of an
    // escape, take the flags of the next position, filled in backwards. In "ab{b}cd", positions 2
    // to 4 take the flags of "c", so no break falls inside the word.
    for (size_t i = length; i-- > 0;)
        if (!isText[i])
            flags[i] = flags[i + 1];
    return flags;
}

// One call of DrawMarkupText: the layout state and the two passes over each line.
class CMarkupLayout
{
public:
    // m_rect is a copy to lay out in, while m_outRect refers to the caller's rectangle and
    // receives the extent in kDT_CalcRect mode. Links are collected only when both arrays are
    // given, into at most linkCount slots and never fewer than zero.
    CMarkupLayout(plat::CDeviceContext* dc, CWindowManagerUI* manager, RectUI& rect, ColorUI color,
                  RectUI* linkRects, CStringUI* linkTargets, int& linkCount, int font, unsigned format)
        : m_dc(dc), m_manager(manager), m_rect(rect), m_outRect(rect), m_linkRects(linkRects),
          m_linkTargets(linkTargets), m_linkCount(linkCount),
          m_capacity(linkRects != nullptr && linkTargets != nullptr ? std::max(0, linkCount) : 0),
          m_format(format), m_drawing((format & plat::kDT_CalcRect) == 0),
          m_singleLine((format & plat::kDT_SingleLine) != 0)
    {
        m_baseColor = color & 0x00FFFFFFu;
        // Must be a record with a handle, because TopFont falls back to it whenever the font stack
        // is empty and metrics are read through it.
        m_baseFont = manager->FontRecordById(font);
        const wchar_t* direction = manager->GetCustomWindowAttribute(kDirectionAttribute);
        m_rightToLeft = direction != nullptr && CStringUI(direction).EqualsNoCase(L"rtl");
    }

    void Run(const CStringUI& text);

private:
    // A snapshot of the layout at a line's start, which the drawing pass and a restart both go
    // back to. widest, lowestImage and filled are read back only by a restart.
    struct LineState
    {
        const wchar_t* position = nullptr;
        std::vector<FontRecord*> fonts;
        std::vector<ColorUI> colors;
        std::vector<int> extras;
        std::vector<int> aligns;
        bool inRaw = false;
        bool inSelected = false;
        bool inLink = false;
        int linkIndex = 0;
        int widest = 0;
        int lowestImage = 0;
        int filled = 0;
    };

    // ---- stacks
    FontRecord* TopFont() const { return m_fonts.empty() ? m_baseFont : m_fonts.back(); }
    ColorUI TopColor() const { return m_colors.empty() ? m_baseColor : m_colors.back(); }
    int TopExtra() const { return m_extras.empty() ? 0 : m_extras.back(); }
    // An empty alignment stack means bottom.
    int TopAlign() const { return m_aligns.empty() ? kAlignBottom : m_aligns.back(); }
    const plat::TextMetrics& Metrics() const { return TopFont()->handle->Metrics(); }
    int FontLineHeight() const { return Metrics().height + Metrics().externalLeading; }

    void PushFont(FontRecord* record);
    void PopFont();
    FontRecord* Variant(bool bold, bool underline, bool italic);
    FontRecord* CachedOrNewFont(const CStringUI& face, int size, bool bold, bool underline, bool italic);
    void ApplyColor() { m_dc->SetTextColor(TopColor()); }

    // ---- lines
    void SaveLine();
    void RestoreLine();
    void RestartLine(const wchar_t* breakAt);
    void NoteBreaks(const wchar_t* elementStart);
    bool EndLine(bool atEnd);
    void FinishMeasuredLine();
    void StartLinkSegment();

    // ---- elements
    void HandleTag(const Tag& tag, const wchar_t* tagStart);
    void HandleLinkOpen(const Tag& tag);
    void HandleLinkClose();
    void HandleFontTag(const Tag& tag);
    void HandleImage(const Tag& tag, const wchar_t* tagStart);
    void HandleBlank();
    void HandleRun();
    void DrawRun(int runX, std::wstring_view run, bool ellipsis);
    int TextY(int height) const;
    // Where an element placed at x (as if the line ran left to right) is drawn: lines of a
    // right-to-left window run from the line's right end.
    int DrawX(int x, int width) const
    {
        // In a right-to-left window with rect.left 0, m_offset 0 and a measured width of 100, an
        // element at x 10 that is 20 wide is drawn at 100 - 10 - 20 = 70.
        if (!m_rightToLeft)
            return x + m_offset;
        return m_rect.left + m_offset + m_measuredWidth - (x - m_rect.left) - width;
    }
    bool CanBreakBefore(const wchar_t* p) const { return (BoundaryAt(p) & plat::kBoundary_LineBreak) != 0; }
    bool IsClusterStart(const wchar_t* p) const { return (BoundaryAt(p) & plat::kBoundary_Cluster) != 0; }
    uint8_t BoundaryAt(const wchar_t* p) const
    {
        // Positions outside the table read as 0, meaning no break and no cluster start. The table
        // has one entry past the text, so the text's end is covered.
        const auto index = static_cast<size_t>(p - m_text);
        return index < m_boundaries.size() ? m_boundaries[index] : 0;
    }
    int BreakCount(const wchar_t* start, int fit, int total) const;
    int ClusterCount(const wchar_t* start, int fit, int total) const;
    int WidthOf(std::wstring_view text) const { return m_dc->GetTextExtent(text).cx; }

    // Any pass that does not draw measures, so in kDT_CalcRect mode every pass is a measuring one.
    bool DrawPass() const { return m_drawing && m_drawPass; }
    void NoteX()
    {
        m_widest = std::max(m_widest, m_x);
        m_lineRight = std::max(m_lineRight, m_x);
    }

    plat::CDeviceContext* m_dc;
    CWindowManagerUI* m_manager;
    RectUI m_rect;
    RectUI& m_outRect;
    RectUI* m_linkRects;
    CStringUI* m_linkTargets;
    int& m_linkCount;
    int m_capacity;
    unsigned m_format;
    bool m_drawing;
    bool m_singleLine;
    bool m_rightToLeft = false;
    // The base of the boundary table; BoundaryAt indexes the table by distance from here.
    const wchar_t* m_text = nullptr;
    std::vector<uint8_t> m_boundaries;

    FontRecord* m_baseFont = nullptr;
    ColorUI m_baseColor = 0;
    // Target of the link under the mouse, taken from the link rectangles present on entry; that
    // link is drawn in the hover colour.
    CStringUI m_hoverTarget;
    bool m_hasHover = false;

    // m_p is the read position, m_x the pen's position along the line, and m_y the top of the
    // current line.
    const wchar_t* m_p = nullptr;
    int m_x = 0;
    int m_y = 0;
    std::vector<FontRecord*> m_fonts;
    std::vector<ColorUI> m_colors;
    std::vector<int> m_extras;
    std::vector<int> m_aligns;
    // m_lineHeight grows during a line with fonts, paragraph extras and images. m_measuredWidth
    // and m_measuredHeight keep the measuring pass's result for the drawing pass's alignment.
    int m_lineHeight = 0;
    int m_measuredWidth = 0;
    int m_measuredHeight = 0;
    // m_lineRight is the rightmost ink of the line in this pass. m_offset shifts the drawing pass
    // for centred or right-aligned multi-line text.
    int m_lineRight = 0;
    int m_offset = 0;
    bool m_drawPass = false;
    bool m_inLink = false;
    bool m_inRaw = false;
    bool m_inSelected = false;
    // m_lineEnd asks the main loop to end the line before the next element, and m_stop ends the
    // whole call after the current line.
    bool m_lineEnd = false;
    bool m_stop = false;
    PointUI m_linkStart;
    // m_linkIndex is the next link slot and m_lineFirstLink the first slot of the current line.
    // m_filled is one past the highest slot written and becomes linkCount.
    int m_linkIndex = 0;
    int m_lineFirstLink = 0;
    int m_filled = 0;
    // m_widest and m_lowestImage give the kDT_CalcRect extent: the rightmost ink on any line and
    // the lowest bottom of any image.
    int m_widest = 0;
    int m_lowestImage = 0;
    LineState m_saved;
    // The last place on this line where it may end, and where it must end after a restart.
    const wchar_t* m_lastBreak = nullptr;
    const wchar_t* m_breakAt = nullptr;
};

// A missing font pushes the current one again, so the matching close tag still pops exactly one
// entry and the stack stays balanced. The line grows to the new font's line height plus any
// paragraph extra.
void CMarkupLayout::PushFont(FontRecord* record)
{
    if (record == nullptr || !record->handle)
        record = TopFont();
    m_fonts.push_back(record);
    m_dc->SelectFont(record->handle.get());
    m_lineHeight = std::max(m_lineHeight, TopExtra() + FontLineHeight());
}

void CMarkupLayout::PopFont()
{
    // A close with nothing on the stack is ignored, and the base font stays selected.
    if (m_fonts.empty())
        return;
    FontRecord* popped = m_fonts.back();
    m_fonts.pop_back();
    const bool wasItalic = popped->handle->Metrics().italic;
    // Leaving italic for an upright font moves the pen by half of the trailing (c) ABC width of a
    // blank in the italic font.
    if (wasItalic && !TopFont()->handle->Metrics().italic)
        m_x = ClampCoordinate(int64_t{m_x} + popped->handle->CharAbcWidths(L' ').c / 2);
    m_dc->SelectFont(TopFont()->handle.get());
}

// Looks for a cached font with the same face, size and style first, and otherwise caches a new one
// under a fresh markup id. Returns null when neither works, and PushFont answers that by repeating
// the current font.
FontRecord* CMarkupLayout::CachedOrNewFont(const CStringUI& face, int size, bool bold, bool underline,
                                           bool italic)
{
    FontHandleUI handle = m_manager->FindCachedFont(face.GetData(), size, bold, underline, italic);
    if (handle == nullptr)
        handle =
            m_manager->CacheFont(NextMarkupFontId(), face.GetData(), size, bold, underline, italic, false);
    if (handle == nullptr)
        return nullptr;
    return m_manager->FontRecordByHandle(handle);
}

// Keeps face and size and changes only the style; when nothing changes, the current record is
// returned without a lookup.
FontRecord* CMarkupLayout::Variant(bool bold, bool underline, bool italic)
{
    const FontRecord* current = TopFont();
    if (current->bold == bold && current->underline == underline && current->italic == italic)
        return TopFont();
    return CachedOrNewFont(current->face, current->size, bold, underline, italic);
}

// Called at the start of each measuring pass. It stores the position, style stacks, modes and link
// index needed to replay the line, and the three totals needed to undo a measurement.
void CMarkupLayout::SaveLine()
{
    m_saved.position = m_p;
    m_saved.fonts = m_fonts;
    m_saved.colors = m_colors;
    m_saved.extras = m_extras;
    m_saved.aligns = m_aligns;
    m_saved.inRaw = m_inRaw;
    m_saved.inSelected = m_inSelected;
    m_saved.inLink = m_inLink;
    m_saved.linkIndex = m_linkIndex;
    m_saved.widest = m_widest;
    m_saved.lowestImage = m_lowestImage;
    m_saved.filled = m_filled;
}

// Goes back to the line's start in text and styles and reselects its font and colour on the
// context. The measured totals are left alone, so the drawing pass does not undo the measurement.
void CMarkupLayout::RestoreLine()
{
    m_p = m_saved.position;
    m_fonts = m_saved.fonts;
    m_colors = m_saved.colors;
    m_extras = m_saved.extras;
    m_aligns = m_saved.aligns;
    m_inRaw = m_saved.inRaw;
    m_inSelected = m_saved.inSelected;
    m_inLink = m_saved.inLink;
    m_linkIndex = m_saved.linkIndex;
    m_dc->SelectFont(TopFont()->handle.get());
    ApplyColor();
}

// Measures the line again from its start, to end it at an earlier break point: the text that
// passed the edge is a word that began before a tag.
void CMarkupLayout::RestartLine(const wchar_t* breakAt)
{
    // Unlike the drawing pass, a restart also resets the totals, since the abandoned measurement
    // is redone. m_breakAt then makes HandleRun cut its run there and the main loop end the line
    // there; m_y does not change.
    RestoreLine();
    m_widest = m_saved.widest;
    m_lowestImage = m_saved.lowestImage;
    m_filled = m_saved.filled;
    m_x = m_rect.left;
    m_lineHeight = TopExtra() + FontLineHeight();
    m_lineRight = m_x;
    m_lineEnd = false;
    StartLinkSegment();
    m_breakAt = breakAt;
    m_lastBreak = nullptr;
}

// Remembers the last break point inside or right after the element that ended at the current position.
void CMarkupLayout::NoteBreaks(const wchar_t* elementStart)
{
    // Checks the positions after elementStart up to the current one, from the right, and keeps the
    // first break it finds if that break lies past the one already remembered. For a run "hello "
    // ending at 16 with a break before 16, m_lastBreak becomes 16.
    for (const wchar_t* q = m_p; q > elementStart; --q) {
        if (CanBreakBefore(q)) {
            if (m_lastBreak == nullptr || q > m_lastBreak)
                m_lastBreak = q;
            return;
        }
    }
}

// A link still open at the line's end has its segment closed at the line's right edge at most, and
// its target is copied to the next slot, so it continues as a new segment on the next line. Every
// link on the line is then stretched to the line's bottom, which HandleLinkClose could not yet
// know.
void CMarkupLayout::FinishMeasuredLine()
{
    if (m_inLink) {
        if (m_linkIndex < m_capacity) {
            m_linkRects[m_linkIndex] = {m_linkStart.x, m_linkStart.y, std::min(m_x, m_rect.right),
                                        m_y + m_lineHeight};
            m_filled = std::max(m_filled, m_linkIndex + 1);
        }
        ++m_linkIndex;
        if (m_linkIndex < m_capacity)
            m_linkTargets[m_linkIndex] = m_linkTargets[m_linkIndex - 1];
    }
    for (int i = m_lineFirstLink; i < std::min(m_linkIndex, m_capacity); ++i)
        m_linkRects[i].bottom = m_y + m_lineHeight;
}

// Called at a line's end; false when the whole call ends.
bool CMarkupLayout::EndLine(bool atEnd)
{
    // A line feed that ended the line is consumed here once per pass; the drawing pass meets it
    // again after going back to the line's start.
    if (*m_p == L'\n')
        ++m_p;
    if (!DrawPass()) {
        FinishMeasuredLine();
        m_measuredWidth = m_lineRight - m_rect.left;
        m_measuredHeight = m_lineHeight;
    } else if (m_inLink) {
        ++m_linkIndex;
    }
    // When drawing, the call ends only after a line's drawing pass, so the last measured line is
    // still drawn.
    if ((m_singleLine || atEnd || m_stop) && (!m_drawing || m_drawPass))
        return false;
    if (m_drawing) {
        m_drawPass = !m_drawPass;
        if (m_drawPass) {
            const int lineFirstLink = m_lineFirstLink, measuredEnd = std::min(m_linkIndex, m_capacity);
            RestoreLine();
            m_offset = 0;
            // Multi-line text is aligned line by line, while single-line text was already placed
            // by DrawMarkupText's choice of area. A width of 200 and a measured width of 120 with
            // kDT_Center give an offset of 40.
            if (!m_singleLine && (m_format & plat::kDT_Center))
                m_offset = (m_rect.GetWidth() - m_measuredWidth) / 2;
            else if (!m_singleLine && (m_format & plat::kDT_Right))
                m_offset = m_rect.GetWidth() - m_measuredWidth;
            // Link segments sit where the line is drawn.
            for (int i = lineFirstLink; i < measuredEnd; ++i) {
                RectUI& link = m_linkRects[i];
                const int left = DrawX(link.left, link.GetWidth());
                link.right = left + link.GetWidth();
                link.left = left;
            }
        }
    }
    m_x = m_rect.left;
    // The pen moves down only on the way to a measuring pass, so both passes of a line share one
    // m_y.
    if (!DrawPass())
        m_y = ClampCoordinate(int64_t{m_y} + m_lineHeight);
    // A new measuring pass clears the break points and saves the snapshot that its drawing pass or
    // a restart goes back to.
    if (!DrawPass()) {
        m_offset = 0;
        m_lineFirstLink = m_linkIndex;
        m_lastBreak = nullptr;
        m_breakAt = nullptr;
        SaveLine();
    }
    // Drawing stops once a line would start at or below the bottom, while measuring carries on so
    // the extent covers all of the text.
    if (m_drawing && m_y >= m_rect.bottom)
        return false;
    StartLinkSegment();
    m_lineHeight = TopExtra() + FontLineHeight();
    m_lineRight = m_x;
    m_lineEnd = false;
    // False only when the rectangle leaves no width for a line.
    return m_x < m_rect.right;
}

void CMarkupLayout::StartLinkSegment()
{
    m_linkStart = {m_x, m_y};
}

// The drawing pass aligns against the measured line height, so elements on one line share a top,
// centre or bottom. With a line height of 20, external leading of 2 and a text height of 14,
// centre gives m_y + 2 and bottom gives m_y + 4.
int CMarkupLayout::TextY(int height) const
{
    const int lineHeight = DrawPass() ? m_measuredHeight : m_lineHeight;
    switch (TopAlign()) {
    case kAlignTop:
        return m_y;
    case kAlignCenter:
        return m_y + (lineHeight - Metrics().externalLeading - height) / 2;
    default:
        return m_y + lineHeight - height - Metrics().externalLeading;
    }
}

// The target is written in the measuring pass only, into the slot of the link's first segment. The
// link takes the hover colour when its target matches the one under the mouse, and uses an
// underlined variant of the current font.
void CMarkupLayout::HandleLinkOpen(const Tag& tag)
{
    const CStringUI target = tag.Args();
    if (!m_drawPass && m_linkIndex < m_capacity)
        m_linkTargets[m_linkIndex] = target;
    const bool hovered = m_hasHover && target == m_hoverTarget;
    m_colors.push_back(m_manager->GetDefaultColor(hovered ? DefaultColorKind::LinkHoverTextColor
                                                          : DefaultColorKind::LinkTextColor) &
                       0x00FFFFFFu);
    ApplyColor();
    PushFont(Variant(TopFont()->bold, true, TopFont()->italic));
    m_inLink = true;
    StartLinkSegment();
}

// The rectangle ends at the pen and one font line below its top, and FinishMeasuredLine later
// stretches it to the line's bottom. Colour and font are popped even for a close with no link
// open.
void CMarkupLayout::HandleLinkClose()
{
    if (m_inLink) {
        if (!m_drawPass && m_linkIndex < m_capacity) {
            m_linkRects[m_linkIndex] = {m_linkStart.x, m_linkStart.y, m_x, m_y + FontLineHeight()};
            m_filled = std::max(m_filled, m_linkIndex + 1);
        }
        ++m_linkIndex;
        m_inLink = false;
    }
    if (!m_colors.empty())
        m_colors.pop_back();
    ApplyColor();
    PopFont();
}

// A leading digit selects a font by id. Otherwise the arguments are a face, an optional size (10
// when absent), and style words matched anywhere in the rest without regard to case; "{f Arial 12
// bold italic}" asks for Arial at 12, bold and italic.
void CMarkupLayout::HandleFontTag(const Tag& tag)
{
    const wchar_t* args = tag.args;
    if (*args >= L'0' && *args <= L'9') {
        PushFont(m_manager->FontRecordById(ParseInt(args)));
        return;
    }
    const wchar_t* faceEnd = args;
    while (faceEnd < tag.argsEnd && !IsBlank(*faceEnd))
        ++faceEnd;
    const CStringUI face(args, static_cast<int>(faceEnd - args));
    const wchar_t* rest = faceEnd;
    while (rest < tag.argsEnd && IsBlank(*rest))
        ++rest;
    int size = 10;
    const wchar_t* afterSize = rest;
    if (rest < tag.argsEnd && *rest >= L'0' && *rest <= L'9') {
        // The platform's fonts end at this height; asking for more only strains the rasteriser.
        size = std::min(ParseInt(rest, &afterSize), kMaxMarkupFontSize);
        // afterSize is kept within the arguments, so the style text below never gets a negative
        // length.
        if (afterSize > tag.argsEnd)
            afterSize = tag.argsEnd;
    }
    CStringUI style(afterSize, static_cast<int>(tag.argsEnd - afterSize));
    style.MakeLower();
    PushFont(CachedOrNewFont(face, size, style.Find(L"bold") >= 0, style.Find(L"underline") >= 0,
                             style.Find(L"italic") >= 0));
}

// Arguments containing file=' or res=' are an image description. Otherwise they are a name, an
// optional frame count and an optional frame index into a strip of equal frames; "{i icons.png 4
// 2}" on a 64-pixel-wide image draws the 16-pixel frame from x 32 to 48.
void CMarkupLayout::HandleImage(const Tag& tag, const wchar_t* tagStart)
{
    const CStringUI args = tag.Args();
    CStringUI name;
    CStringUI type;
    int count = 1;
    int index = 0;
    if (args.Find(L"file='") >= 0 || args.Find(L"res='") >= 0) {
        ImageDescriptionUI description;
        ParseImageDescriptionInto(args.GetData(), description);
        name = description.imageName;
        type = description.resourceType;
    } else {
        const wchar_t* p = args.GetData();
        while (*p != L'\0' && !IsBlank(*p))
            ++p;
        name = CStringUI(args.GetData(), static_cast<int>(p - args.GetData()));
        const wchar_t* end = p;
        if (*p != L'\0') {
            count = ParseInt(p, &end);
            if (*end != L'\0')
                index = ParseInt(end);
        }
    }
    // A count below 1 becomes 1, and an index outside the frames becomes 0.
    count = std::max(count, 1);
    if (index < 0 || index >= count)
        index = 0;
    CachedImage* image =
        m_manager->FindOrLoadImage(name.GetData(), type.IsEmpty() ? nullptr : type.GetData(), 0, false);
    // An image that does not load is skipped and takes no space.
    if (image == nullptr || !image->bitmap)
        return;
    const int frameWidth = image->width / count;
    const int height = image->height;
    // An image that does not fit moves to the next line by setting m_p back to its tag. When the
    // line is still empty or the text is single-line, the image is placed past the edge instead.
    if (!(m_x + int64_t{frameWidth} <= m_rect.right || m_x == m_rect.left || m_singleLine)) {
        m_lineEnd = true;
        m_p = tagStart;
        return;
    }
    // Frames are drawn unscaled, with no corners, at full opacity and untiled; their vertical
    // place follows the current alignment within the measured height.
    if (DrawPass()) {
        int top = m_y;
        if (TopAlign() == kAlignBottom)
            top = m_y + m_measuredHeight - height;
        else if (TopAlign() == kAlignCenter)
            top = m_y + (m_measuredHeight - height) / 2;
        const int left = DrawX(m_x, frameWidth);
        const RectUI dest{left, top, left + frameWidth, top + height};
        const RectUI source{frameWidth * index, 0, frameWidth * (index + 1), height};
        CDrawEngine::DrawImageParts(m_dc, image->bitmap.get(), dest, dest, source, {}, image->hasAlpha, 255,
                                    false, false, false);
    }
    // The image raises the line to its own height and, for kDT_CalcRect, moves down the lowest
    // image bottom.
    m_lineHeight = std::max(m_lineHeight, height);
    m_x = ClampCoordinate(int64_t{m_x} + frameWidth);
    m_lowestImage = std::max(m_lowestImage, m_y + height);
    NoteX();
}

void CMarkupLayout::HandleTag(const Tag& tag, const wchar_t* tagStart)
{
    // m_p moves past the tag first so that HandleImage can set it back to tagStart.
    m_p = tag.next;
    switch (tag.letter) {
    case L'a':
        if (tag.closing)
            HandleLinkClose();
        else
            HandleLinkOpen(tag);
        break;
    case L'b':
        if (tag.closing)
            PopFont();
        else
            PushFont(Variant(true, TopFont()->underline, TopFont()->italic));
        break;
    case L'c':
        if (tag.closing) {
            if (!m_colors.empty())
                m_colors.pop_back();
        } else {
            // The colour argument is hexadecimal with an optional "#", as in "{c #FF0000}", and
            // its alpha is dropped.
            m_colors.push_back(static_cast<uint32_t>(ReadSignedHex(tag.args)) & 0x00FFFFFFu);
        }
        ApplyColor();
        break;
    case L'f':
        if (tag.closing)
            PopFont();
        else
            HandleFontTag(tag);
        break;
    case L'i':
        if (tag.closing)
            PopFont();
        else if (tag.args < tag.argsEnd)
            HandleImage(tag, tagStart);
        else
            PushFont(Variant(TopFont()->bold, TopFont()->underline, true));
        break;
    case L'n':
        // {n} is ignored in single-line mode, and its closing form does nothing.
        if (!tag.closing && !m_singleLine)
            m_lineEnd = true;
        break;
    case L'p':
        // A paragraph tag, opening or closing, ends a line that already holds something, and
        // pushes or pops the extra spacing that is added to the font's line height.
        if (m_x > m_rect.left)
            m_lineEnd = true;
        if (tag.closing) {
            if (!m_extras.empty())
                m_extras.pop_back();
        } else {
            m_extras.push_back(ClampCoordinate(ParseInt(tag.args)));
        }
        m_lineHeight = std::max(m_lineHeight, TopExtra() + FontLineHeight());
        break;
    case L'r':
        // Inside raw text no tag except {/r} is read; the main loop and HandleRun check for it.
        m_inRaw = !tag.closing;
        break;
    case L's':
        // Opening and closing tags both toggle selection. Selected runs are drawn on an opaque
        // background in the selected-back colour that DrawMarkupText sets.
        m_inSelected = !m_inSelected;
        break;
    case L'u':
        if (tag.closing)
            PopFont();
        else
            PushFont(Variant(TopFont()->bold, true, TopFont()->italic));
        break;
    case L'v':
        if (tag.closing) {
            if (!m_aligns.empty())
                m_aligns.pop_back();
        } else {
            const CStringUI word = tag.Args();
            // Arguments starting with "top" or "center" choose those alignments; anything else,
            // including nothing, means bottom.
            m_aligns.push_back(word.Left(3) == L"top"                 ? kAlignTop
                               : word.Left(6).EqualsNoCase(L"center") ? kAlignCenter
                                                                      : kAlignBottom);
        }
        break;
    case L'x':
        // {x n} moves the pen n pixels along the line, and {y n} sets this line's height outright,
        // though later fonts and images can still raise it.
        if (!tag.closing)
            m_x = ClampCoordinate(int64_t{m_x} + ParseInt(tag.args));
        break;
    case L'y':
        if (!tag.closing)
            m_lineHeight = ClampCoordinate(ParseInt(tag.args));
        break;
    // Tags with unknown letters are consumed and show nothing.
    default:
        break;
    }
}

// Draws only in a drawing pass; measuring passes call it too, so both passes share the element
// code. The ellipsis goes after the run, or before it for right-to-left text.
void CMarkupLayout::DrawRun(int runX, std::wstring_view run, bool ellipsis)
{
    if (!DrawPass())
        return;
    m_dc->SetBkMode(m_inSelected ? plat::kBk_Opaque : plat::kBk_Transparent);
    const int y = TextY(Metrics().height);
    const int width = WidthOf(run);
    const int x = DrawX(runX, width);
    m_dc->TextOut(x, y, run);
    if (ellipsis)
        m_dc->TextOut(m_rightToLeft ? x - WidthOf(L"...") : x + width, y, L"...");
}

// A blank that starts an element, after a tag or escape or at a line's start, is placed alone. It
// moves the pen but does not widen the line, and it is not checked against the edge; the main loop
// ends the line if the blank passes it.
void CMarkupLayout::HandleBlank()
{
    const int runX = m_x;
    ++m_p;
    DrawRun(runX, L" ", false);
    m_x = ClampCoordinate(int64_t{m_x} + WidthOf(L" "));
}

void CMarkupLayout::HandleRun()
{
    const wchar_t* start = m_p;
    const wchar_t* end = m_p;
    // The first character may be a "{" or "<" that opens no tag.
    if (!m_inRaw && IsTagOpen(*end))
        ++end;
    // A run stops at a line feed, the terminator or a tag opener, or inside raw text only at {/r},
    // so the blanks between words stay inside the run.
    while (*end != L'\0' && *end != L'\n' && !(m_inRaw ? IsRawEnd(end) : IsTagOpen(*end)))
        ++end;
    // At least one character is taken, so the loop always advances.
    if (end == start)
        ++end;
    // After a restart, the run is cut at the chosen break point.
    if (m_breakAt != nullptr && m_breakAt > start && m_breakAt < end)
        end = m_breakAt;
    // Characters join one by one; the run is measured once count x the widest character reaches the
    // edge, and the first count whose measured width passes it is where the run overflows.
    const int maxWidth = std::max(1, Metrics().maxCharWidth);
    const int64_t room = int64_t{m_rect.right} - m_x;
    const int total = static_cast<int>(end - start);
    const auto passes = [&](int n) { return WidthOf({start, static_cast<size_t>(n)}) > room; };
    // Each character is at most maxWidth wide, so fewer than ceil(room / maxWidth) characters
    // cannot pass the edge. With room 100 and maxWidth 12 the search starts at 9; if all 30
    // characters pass, it finds the least count from 9 to 30 whose width exceeds 100, and one less
    // than that count fits.
    const int64_t firstMeasured = std::max<int64_t>(1, (room + maxWidth - 1) / maxWidth);
    int count = total;
    bool overflow = false;
    if (firstMeasured <= total && passes(total)) {
        int lo = static_cast<int>(firstMeasured), hi = total;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (passes(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        count = lo;
        overflow = true;
    }
    bool ellipsis = false;
    if (overflow) {
        const int fit = count - 1;
        count = (m_format & plat::kDT_WordBreak) ? BreakCount(start, fit, total) : -1;
        // When the run gives no break point (as is always the case without kDT_WordBreak) and an
        // earlier break on this line lies before the run, the measuring pass restarts the line to
        // end it there. The drawing pass never restarts; it follows m_breakAt.
        if (count < 0 && !DrawPass() && m_lastBreak != nullptr && m_lastBreak < start) {
            RestartLine(m_lastBreak);
            return;
        }
        if (count < 0)
            count = ClusterCount(start, fit, total);
        // Up to two characters are dropped to make room for "...": 5 fitting characters draw 3
        // plus the ellipsis, and with only one, none stays.
        if ((m_format & plat::kDT_EndEllipsis) && count >= 1) {
            count -= count >= 2 ? 2 : 1;
            ellipsis = true;
        }
        m_lineEnd = true;
        // A line that cannot take a single character ends the call instead of repeating forever.
        if (count == 0 && m_x == m_rect.left)
            m_stop = true;
    }
    const std::wstring_view run(start, static_cast<size_t>(count));
    const int runX = m_x;
    m_p = start + count;
    if (ellipsis) {
        DrawRun(runX, run, true);
        // After an ellipsis the pen is set to the right edge, so nothing more goes on the line.
        m_x = std::max(m_rect.right, m_x);
        NoteX();
        return;
    }
    // Blanks widen a line only once text follows them, so those that end a wrapped line hang past
    // the edge, unseen, and take no part in its width or alignment.
    const size_t inkLength = run.find_last_not_of(L' ') + 1;
    // find_last_not_of gives npos for an all-blank run, and npos + 1 wraps to 0, so such a run has
    // no ink. Blanks after the ink are drawn only when the run fits.
    DrawRun(runX, overflow ? run.substr(0, inkLength) : run, false);
    const int inkRight = ClampCoordinate(int64_t{runX} + WidthOf(run.substr(0, inkLength)));
    // The pen moves past trailing blanks, but the widths count only up to the ink's end.
    m_x = inkLength == run.size() ? inkRight : ClampCoordinate(int64_t{runX} + WidthOf(run));
    m_widest = std::max(m_widest, inkRight);
    m_lineRight = std::max(m_lineRight, inkRight);
}

// How many characters of a run that passes the right edge stay on the line with word break, given
// that the first fit of them fit: up to the last place the line-breaking rules allow, blanks past
// the edge included (none when that is the run's start: it moves whole to the next line); -1 when
// the run offers no such place.
int CMarkupLayout::BreakCount(const wchar_t* start, int fit, int total) const
{
    // With "hello world" and a fit of 8 ("hello wo"), no blanks follow "wo", and the search back
    // finds the break before "w", so 6 characters ("hello ") stay. With a fit of 5, the blank
    // after "hello" is added and the result is again 6.
    int hanging = fit;
    while (hanging < total && start[hanging] == L' ')
        ++hanging;
    for (int k = hanging; k >= 1; --k)
        if (CanBreakBefore(start + k))
            return k;
    if (m_x > m_rect.left && CanBreakBefore(start))
        return 0;
    return -1;
}

// Without word break, or for a word wider than the line: as many characters as fit without
// splitting a character cluster. A line that holds nothing else takes at least one cluster, so
// that every line makes progress.
int CMarkupLayout::ClusterCount(const wchar_t* start, int fit, int total) const
{
    // Moves back from fit to a cluster start. A result of 0 sends the run whole to the next line
    // and is allowed only when this line holds something; otherwise the first whole cluster is
    // taken even though it passes the edge.
    int k = fit;
    while (k > 0 && !IsClusterStart(start + k))
        --k;
    if (k > 0 || m_x > m_rect.left)
        return k;
    k = 1;
    while (k < total && !IsClusterStart(start + k))
        ++k;
    return k;
}

void CMarkupLayout::Run(const CStringUI& text)
{
    // The boundary table is built once per call, on the text after language tokens were expanded,
    // and is indexed from m_text.
    m_text = text.GetData();
    m_boundaries = MarkupBoundaries(text);
    // Right-to-left windows draw in right-to-left reading order, and DrawX mirrors positions line
    // by line.
    if (m_rightToLeft)
        m_dc->SetTextAlign(plat::kTA_RtlReading);
    m_p = text.GetData();
    m_x = m_rect.left;
    m_y = m_rect.top;
    m_widest = m_rect.left;
    m_lowestImage = m_rect.top;
    m_lineRight = m_x;

    // The link rectangles already in the array on entry decide which link the mouse is over, and
    // the first rectangle containing it wins.
    if (m_capacity > 0) {
        const PointUI mouse = MarkupMousePoint(m_manager);
        for (int i = 0; i < m_capacity; ++i) {
            if (m_linkRects[i].Contains(mouse)) {
                m_hoverTarget = m_linkTargets[i];
                m_hasHover = true;
                break;
            }
        }
    }

    m_lineHeight = FontLineHeight() + TopExtra();
    StartLinkSegment();
    // Snapshot for the first line; EndLine takes the later ones.
    SaveLine();

    for (;;) {
        const bool atEnd = *m_p == L'\0';
        const bool atBreak = m_breakAt != nullptr && m_p >= m_breakAt;
        // A line ends at the terminator, at a restart's break point, when an element asked for it,
        // when the pen reached the right edge, or at a line feed.
        if (atEnd || atBreak || m_lineEnd || m_x >= m_rect.right || *m_p == L'\n') {
            if (!EndLine(atEnd))
                break;
            continue;
        }
        Tag tag;
        const wchar_t* elementStart = m_p;
        bool placed = true;
        if (m_inRaw) {
            if (IsRawEnd(m_p) && ReadTag(m_p, tag)) {
                m_p = tag.next;
                m_inRaw = false;
            } else {
                HandleRun();
            }
        } else if (const wchar_t escaped = ReadEscape(m_p)) {
            const int runX = m_x;
            const wchar_t ch[1] = {escaped};
            DrawRun(runX, {ch, 1}, false);
            m_x = ClampCoordinate(int64_t{m_x} + WidthOf({ch, 1}));
            m_p += 3;
            NoteX();
        } else if (ReadTag(m_p, tag)) {
            HandleTag(tag, m_p);
            // Among tags, only an image that moved the read position counts for break points. An
            // image set back to its own start belongs to the next line.
            placed = tag.letter == L'i' && m_p != elementStart;
        } else if (*m_p == L' ') {
            HandleBlank();
        } else {
            HandleRun();
        }
        // Break points are collected in measuring passes only; the drawing pass ends its line
        // through m_breakAt or through the same edge tests.
        if (placed && !DrawPass())
            NoteBreaks(elementStart);
        if (m_x >= m_rect.right || *m_p == L'\n' || *m_p == L'\0')
            m_lineEnd = true;
    }

    // linkCount reports one past the highest slot written, not the number of distinct links.
    m_linkCount = m_filled;
    if (!m_drawing) {
        // m_y and m_lineHeight still hold the last line's top and height, because EndLine returns
        // before moving down. An image reaching lower extends the bottom, and the right side
        // shrinks to the widest ink.
        m_outRect.bottom = std::max(m_lowestImage, ClampCoordinate(int64_t{m_y} + m_lineHeight));
        m_outRect.right = std::min(m_outRect.right, m_widest);
    }
}

} // namespace

int NextMarkupFontId()
{
    // Each call returns a new id, distinct even when fonts are created from several threads.
    return g_nextMarkupFontId.fetch_add(1);
}

PointUI MarkupMousePoint(const CWindowManagerUI* manager)
{
    // Without a manager, the point (-1, -1) is returned.
    if (manager == nullptr)
        return {-1, -1};
    return manager->GetMousePos();
}

void CDrawEngine::DrawMarkupText(plat::CDeviceContext* dc, CWindowManagerUI* manager, RectUI& rect,
                                 const wchar_t* text, ColorUI color, RectUI* linkRects,
                                 CStringUI* linkTargets, int& linkCount, int font, unsigned format)
{
    // linkCount is read as the capacity and then reset, so every early return reports no links.
    const int capacity = linkCount;
    linkCount = 0;
    // Nothing is drawn or measured for a null context, manager or text, an empty rectangle, or a
    // font id with no usable font; in kDT_CalcRect mode rect then stays as given.
    if (dc == nullptr || manager == nullptr || text == nullptr || rect.IsEmpty())
        return;
    FontRecord* base = manager->FontRecordById(font);
    if (base == nullptr || !base->handle)
        return;
    const bool drawing = (format & plat::kDT_CalcRect) == 0;
    const CStringUI expanded = CWindowManagerUI::ExpandLanguageTokens(text);
    // The context's state is saved and restored around the call, and the clip is narrowed only
    // when drawing.
    const int saved = dc->Save();
    ClipState clip;
    if (drawing)
        clip = ClipToRect(dc, rect);
    dc->SelectFont(base->handle.get());
    dc->SetBkMode(plat::kBk_Transparent);
    dc->SetTextColor(color & 0x00FFFFFFu);
    // The background colour is the selected-back colour, which shows behind {s} spans because they
    // are drawn opaquely.
    dc->SetBkColor(manager->GetDefaultColor(DefaultColorKind::SelectedBackColor) & 0x00FFFFFFu);

    RectUI area = rect;
    const unsigned alignment = plat::kDT_Center | plat::kDT_Right | plat::kDT_VCenter | plat::kDT_Bottom;
    // Aligned text is measured first: single-line text in a wide strip so that it is not cut, and
    // multi-line text in the rectangle's size. The area then moves horizontally only for
    // single-line text and vertically for both; a 200-wide rectangle from 0 with a measured width
    // of 80 and kDT_Center gives an area from 60 to 140.
    if (drawing && (format & alignment)) {
        const bool singleLine = (format & plat::kDT_SingleLine) != 0;
        RectUI extent =
            singleLine ? RectUI{0, 0, 9999, 100} : RectUI{0, 0, rect.GetWidth(), rect.GetHeight()};
        int none = 0;
        CMarkupLayout measure(dc, manager, extent, color, nullptr, nullptr, none, font,
                              format | plat::kDT_CalcRect);
        measure.Run(expanded);
        const int width = extent.GetWidth(), height = extent.GetHeight();
        if (singleLine && (format & plat::kDT_Center)) {
            area.left = area.left + area.GetWidth() / 2 - width / 2;
            area.right = area.left + width;
        } else if (singleLine && (format & plat::kDT_Right)) {
            area.left = area.right - width;
        }
        if (format & plat::kDT_VCenter) {
            area.top = area.top + area.GetHeight() / 2 - height / 2;
            area.bottom = area.top + height;
        } else if (format & plat::kDT_Bottom) {
            area.top = area.bottom - height;
        }
        // The measurement changed the context's font and colour, so both are selected again.
        dc->SelectFont(base->handle.get());
        dc->SetTextColor(color & 0x00FFFFFFu);
    }

    int count = capacity;
    // In kDT_CalcRect mode the layout writes the extent into area, which is then copied back to
    // rect.
    CMarkupLayout layout(dc, manager, area, color, linkRects, linkTargets, count, font, format);
    layout.Run(expanded);
    linkCount = count;
    if (!drawing)
        rect = area;
    // The clip is restored here, before the context's saved state, instead of at the end of the
    // scope.
    clip.Restore();
    dc->Restore(saved);
}

} // namespace SkinUI
