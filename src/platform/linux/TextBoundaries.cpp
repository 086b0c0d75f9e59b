/*
 * Marks cluster, line-break and mandatory-break positions with Pango's log attributes under an
 * undetermined language; the result has one flag byte per character plus one for the end of the
 * text.
 */
#include <pango/pango.h>

#include "platform/Text.h"

namespace plat {

std::vector<uint8_t> TextBoundaries(std::wstring_view text)
{
    // Empty text still has its end position, which is a cluster boundary.
    std::vector<uint8_t> flags(text.size() + 1, 0);
    if (text.empty()) {
        flags[0] = kBoundary_Cluster;
        return flags;
    }
    // Wide characters are whole code points here, so character i of the UTF-8 text is text[i].
    const std::string utf8 = WideToUtf8(text);
    std::vector<PangoLogAttr> attrs(text.size() + 1);
    pango_get_log_attrs(utf8.c_str(), static_cast<int>(utf8.size()), -1, pango_language_from_string("und"),
                        attrs.data(), static_cast<int>(attrs.size()));
    for (size_t i = 0; i < attrs.size(); ++i) {
        uint8_t f = 0;
        if (attrs[i].is_cursor_position)
            f |= kBoundary_Cluster;
        if (attrs[i].is_line_break)
            f |= kBoundary_LineBreak;
        // A mandatory break always counts as a line break too.
        if (attrs[i].is_mandatory_break)
            f |= kBoundary_Mandatory | kBoundary_LineBreak;
        flags[i] = f;
    }
    return flags;
}

} // namespace plat
