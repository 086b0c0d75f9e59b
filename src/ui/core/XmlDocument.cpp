#include "ui/core/XmlDocument.h"

#include <cstring>
#include <cwchar>
#include <limits>

#include "ui/core/UICharType.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace SkinUI {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Two terminators: walks that step one past a terminator still land inside the buffer.
constexpr size_t kTerminators = 2;

inline bool IsSpace(wchar_t c)
{
    return static_cast<uint32_t>(c) - 1u < 32u;
}

inline wchar_t* SkipSpace(wchar_t* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

inline const wchar_t* SkipSpace(const wchar_t* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Name characters of the ASCII range; the rest goes to the Unicode test.
struct NameTable
{
    bool ascii[128] = {};
    constexpr NameTable()
    {
        for (int c = '0'; c <= '9'; ++c)
            ascii[c] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            ascii[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            ascii[c] = true;
        ascii[static_cast<int>('_')] = true;
        ascii[static_cast<int>(':')] = true;
    }
};
constexpr NameTable kNameTable;

inline bool IsNameChar(wchar_t c)
{
    if (static_cast<uint32_t>(c) < 128u)
        return kNameTable.ascii[c];
    return IsAlnumChar(c);
}

inline bool IsAsciiNameChar(wchar_t c)
{
    return static_cast<uint32_t>(c) < 128u && kNameTable.ascii[c];
}

inline wchar_t* SkipName(wchar_t* p)
{
    // Names are short: a table lookup a character, two per step, costs less than a vector step and
    // its exit. A character outside ASCII goes to the Unicode test below.
    for (;;) {
        if (!IsAsciiNameChar(p[0]))
            break;
        if (!IsAsciiNameChar(p[1])) {
            ++p;
            break;
        }
        p += 2;
    }
    if (static_cast<uint32_t>(*p) >= 128u) {
        while (IsNameChar(*p))
            ++p;
    }
    return p;
}

// Decodes an entity reference after "&"; answers the character and the length of "name;", or 0.
inline size_t MatchEntity(const wchar_t* p, wchar_t& out)
{
    switch (p[0]) {
    case L'a':
        if (p[1] == L'm' && p[2] == L'p' && p[3] == L';') {
            out = L'&';
            return 4;
        }
        if (p[1] == L'p' && p[2] == L'o' && p[3] == L's' && p[4] == L';') {
            out = L'\'';
            return 5;
        }
        return 0;
    case L'l':
        if (p[1] == L't' && p[2] == L';') {
            out = L'<';
            return 3;
        }
        return 0;
    case L'g':
        if (p[1] == L't' && p[2] == L';') {
            out = L'>';
            return 3;
        }
        return 0;
    case L'q':
        if (p[1] == L'u' && p[2] == L'o' && p[3] == L't' && p[4] == L';') {
            out = L'"';
            return 5;
        }
        return 0;
    default:
        return 0;
    }
}

// The first character at or after p that is the terminator, a or b.
inline wchar_t* FindStop(wchar_t* p, wchar_t a, wchar_t b)
{
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const auto address = reinterpret_cast<uintptr_t>(p);
    const unsigned skip = static_cast<unsigned>(address & 15);
    const auto* block = reinterpret_cast<const __m128i*>(address - skip);
    const __m128i va = _mm_set1_epi32(static_cast<int>(a));
    const __m128i vb = _mm_set1_epi32(static_cast<int>(b));
    const __m128i zero = _mm_setzero_si128();
    auto stops = [&](__m128i v) {
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, va), _mm_cmpeq_epi32(v, vb)),
                                         _mm_cmpeq_epi32(v, zero));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    unsigned mask = stops(_mm_load_si128(block)) & (0xFFFFu << skip);
    while (mask == 0)
        mask = stops(_mm_load_si128(++block));
    return reinterpret_cast<wchar_t*>(reinterpret_cast<uintptr_t>(block) +
                                      static_cast<unsigned>(__builtin_ctz(mask)));
#else
    while (*p != 0 && *p != a && *p != b)
        ++p;
    return p;
#endif
}

// Decodes data in place up to the end character or the terminator; p is left on whichever stopped
// it. Answers where the decoded text ends; the gap up to p (after its first character) is blanked.
inline wchar_t* ParseData(wchar_t*& p, wchar_t end)
{
    // Short texts end within a few characters; the vector scan starts past the characters the
    // caller has just rewritten, whose stores a block load would have to wait for.
    wchar_t* r = p;
    for (int i = 0; i < 12 && *r != end && *r != L'&' && *r != 0; ++i)
        ++r;
    if (*r != end && *r != L'&' && *r != 0)
        r = FindStop(r, end, L'&');
    // Most data holds no reference: nothing needs moving until the first "&".
    if (*r != L'&') {
        p = r;
        return r;
    }
    wchar_t* w = r;
    while (*r == L'&') {
        wchar_t decoded;
        if (const size_t n = MatchEntity(r + 1, decoded)) {
            *w++ = decoded;
            r += n + 1;
        } else {
            *w++ = L'&';
            ++r;
        }
        wchar_t* stop = FindStop(r, end, L'&');
        const size_t run = static_cast<size_t>(stop - r);
        std::wmemmove(w, r, run);
        w += run;
        r = stop;
    }
    for (wchar_t* gap = w + 1; gap < r; ++gap)
        *gap = L' ';
    p = r;
    return w;
}

// The buffer is 16-byte aligned and padded with terminators past a whole 16-byte block, so the
// scanners may read any aligned block that holds a character of the text, and four characters
// from any position up to the terminator.
wchar_t* AllocateText(size_t length)
{
    if (length > std::numeric_limits<uint32_t>::max() - kTerminators)
        return nullptr;
    // One more block than the text needs: unaligned four-character loads may start at the end.
    const size_t bytes = (((length + kTerminators) * sizeof(wchar_t) + 15) & ~size_t{15}) + 16;
    auto* text = static_cast<wchar_t*>(std::aligned_alloc(16, bytes));
    if (text == nullptr)
        return nullptr;
    for (size_t i = length; i < bytes / sizeof(wchar_t); ++i)
        text[i] = 0;
    return text;
}

// Decodes the sequence that starts with the byte at in[i], which is not ASCII, into out[o].
inline void DecodeUtf8Sequence(const unsigned char* in, size_t size, size_t& i, wchar_t* out, size_t& o)
{
    const unsigned char c = in[i];
    uint32_t cp = 0;
    size_t len = 0;
    uint32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F, len = 2, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F, len = 3, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07, len = 4, min = 0x10000;
    } else {
        out[o++] = kReplacement;
        ++i;
        return;
    }
    size_t j = 1;
    for (; j < len && i + j < size && (in[i + j] & 0xC0) == 0x80; ++j)
        cp = (cp << 6) | (in[i + j] & 0x3F);
    if (j < len) {
        out[o++] = kReplacement;
        i += j;
        return;
    }
    const bool valid = cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    out[o++] = valid ? static_cast<wchar_t>(cp) : kReplacement;
    i += len;
}

// The bytes from in[i] to the end, one at a time.
inline size_t DecodeUtf8Tail(const unsigned char* in, size_t size, size_t i, wchar_t* out, size_t o)
{
    while (i < size) {
        if (in[i] < 0x80)
            out[o++] = in[i++];
        else
            DecodeUtf8Sequence(in, size, i, out, o);
    }
    return o;
}

// Returns the number of characters written; out must hold size characters. Characters past the
// returned count may have been overwritten.
size_t DecodeUtf8Portable(const unsigned char* in, size_t size, wchar_t* out)
{
    size_t i = 0;
    size_t o = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time are widened and stored whole; only the ASCII run at their start counts,
    // and the store past it is overwritten by what follows. o never passes i, so it stays in out.
    const __m128i zero = _mm_setzero_si128();
    while (size - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const __m128i low8 = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high8 = _mm_unpackhi_epi8(bytes, zero);
        auto* dst = reinterpret_cast<__m128i*>(out + o);
        _mm_storeu_si128(dst, _mm_unpacklo_epi16(low8, zero));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(low8, zero));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(high8, zero));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(high8, zero));
        if (high == 0) {
            i += 16;
            o += 16;
            continue;
        }
        const auto ascii = static_cast<size_t>(__builtin_ctz(high));
        i += ascii;
        o += ascii;
        DecodeUtf8Sequence(in, size, i, out, o);
    }
#endif
    return DecodeUtf8Tail(in, size, i, out, o);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define SK_XML_AVX2_DECODE 1
// The same as above, thirty-two bytes a step, for processors that have the wider vectors.
__attribute__((target("avx2"))) size_t DecodeUtf8Avx2(const unsigned char* in, size_t size, wchar_t* out)
{
    size_t i = 0;
    size_t o = 0;
    while (size - i >= 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const auto high = static_cast<unsigned>(_mm256_movemask_epi8(bytes));
        auto* dst = reinterpret_cast<__m256i*>(out + o);
        const __m128i first = _mm256_castsi256_si128(bytes);
        const __m128i second = _mm256_extracti128_si256(bytes, 1);
        _mm256_storeu_si256(dst, _mm256_cvtepu8_epi32(first));
        _mm256_storeu_si256(dst + 1, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(first, first)));
        _mm256_storeu_si256(dst + 2, _mm256_cvtepu8_epi32(second));
        _mm256_storeu_si256(dst + 3, _mm256_cvtepu8_epi32(_mm_unpackhi_epi64(second, second)));
        if (high == 0) {
            i += 32;
            o += 32;
            continue;
        }
        const auto ascii = static_cast<size_t>(__builtin_ctz(high));
        i += ascii;
        o += ascii;
        DecodeUtf8Sequence(in, size, i, out, o);
    }
    return DecodeUtf8Tail(in, size, i, out, o);
}
#endif

bool HasWideVectors()
{
#if defined(SK_XML_AVX2_DECODE)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

size_t DecodeUtf8(const unsigned char* in, size_t size, wchar_t* out)
{
#if defined(SK_XML_AVX2_DECODE)
    if (HasWideVectors())
        return DecodeUtf8Avx2(in, size, out);
#endif
    return DecodeUtf8Portable(in, size, out);
}

// Units after the mark; surrogate pairs become one character, lone surrogates the replacement.
size_t DecodeUtf16(const unsigned char* in, size_t units, bool bigEndian, wchar_t* out)
{
    auto unit = [&](size_t k) -> uint32_t {
        const unsigned char* b = in + 2 * k;
        return bigEndian ? (uint32_t{b[0]} << 8) | b[1] : (uint32_t{b[1]} << 8) | b[0];
    };
    size_t o = 0;
    for (size_t k = 0; k < units; ++k) {
        const uint32_t u = unit(k);
        if (u < 0xD800 || u > 0xDFFF) {
            out[o++] = static_cast<wchar_t>(u);
            continue;
        }
        if (u <= 0xDBFF && k + 1 < units) {
            const uint32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out[o++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        out[o++] = kReplacement;
    }
    return o;
}

void CopyLimited(wchar_t* out, size_t capacity, const wchar_t* text)
{
    size_t n = 0;
    if (text != nullptr) {
        for (; n + 1 < capacity && text[n] != 0; ++n)
            out[n] = text[n];
    }
    out[n] = 0;
}

} // namespace

size_t XmlDecodeUtf8(const unsigned char* in, size_t size, wchar_t* out, XmlDecodeSteps steps)
{
    switch (steps) {
    case XmlDecodeSteps::Bytes:
        return DecodeUtf8Tail(in, size, 0, out, 0);
    case XmlDecodeSteps::Vectors:
        return DecodeUtf8Portable(in, size, out);
    case XmlDecodeSteps::WideVectors:
    default:
        return DecodeUtf8(in, size, out);
    }
}

bool XmlHasWideVectors()
{
    return HasWideVectors();
}

// ---- CXmlDocument ----

CXmlDocument::CXmlDocument() = default;

CXmlDocument::CXmlDocument(const wchar_t* text)
{
    if (text != nullptr)
        LoadText(text);
}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::Clear()
{
    m_text.reset();
    m_elements.reset();
    m_elementCount = 0;
    m_elementCapacity = 0;
    m_attributes.reset();
    m_attributeCount = 0;
    m_attributeCapacity = 0;
}

bool CXmlDocument::LoadText(const wchar_t* text)
{
    Clear();
    if (text == nullptr)
        return false;
    const size_t length = std::wcslen(text);
    wchar_t* copy = AllocateText(length);
    if (copy == nullptr)
        return false;
    std::wmemcpy(copy, text, length);
    return AdoptText(copy);
}

bool CXmlDocument::LoadBytes(const void* bytes, size_t size, XmlEncoding encoding)
{
    Clear();
    const auto* in = static_cast<const unsigned char*>(bytes);
    if (in == nullptr && size > 0)
        return false;
    wchar_t* text = nullptr;
    switch (encoding) {
    case XmlEncoding::Utf8:
    case XmlEncoding::Ansi: {
        if (encoding == XmlEncoding::Utf8 && size > 2 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
            in += 3;
            size -= 3;
        }
        // A UTF-8 byte never decodes to more than one character.
        text = AllocateText(size);
        if (text == nullptr)
            return false;
        const size_t length = DecodeUtf8(in, size, text);
        // Both terminators: the decoder may have left characters past the text.
        text[length] = 0;
        text[length + 1] = 0;
        break;
    }
    case XmlEncoding::Utf16: {
        // Without a byte-order mark the order is unknown: the load fails rather than guess.
        if (size < 2)
            return false;
        const bool little = in[0] == 0xFF && in[1] == 0xFE;
        const bool big = in[0] == 0xFE && in[1] == 0xFF;
        if (!little && !big)
            return false;
        const size_t units = size / 2 - 1;
        text = AllocateText(units);
        if (text == nullptr)
            return false;
        const size_t length = DecodeUtf16(in + 2, units, big, text);
        text[length] = 0;
        text[length + 1] = 0;
        break;
    }
    default:
        return false;
    }
    return AdoptText(text);
}

bool CXmlDocument::FailLoad(const wchar_t* message)
{
    Clear();
    CopyLimited(m_lastError, kErrorCapacity, message);
    m_lastErrorLocation[0] = 0;
    return false;
}

bool CXmlDocument::AdoptText(wchar_t* text)
{
    m_text.reset(text);
    if (Parse())
        return true;
    Clear();
    return false;
}

CXmlNode CXmlDocument::Root() const
{
    if (m_elements == nullptr || m_elementCount < 2)
        return {};
    return CXmlNode(this, 1);
}

bool CXmlDocument::ReserveEntry(uint32_t& index)
{
    if (m_elementCount == m_elementCapacity) {
        const uint64_t capacity = uint64_t{m_elementCapacity} + m_elementCapacity / 2 + 500;
        if (capacity > std::numeric_limits<uint32_t>::max() ||
            capacity > std::numeric_limits<size_t>::max() / sizeof(XmlElementEntry))
            return false;
        void* grown = std::realloc(m_elements.get(), static_cast<size_t>(capacity) * sizeof(XmlElementEntry));
        if (grown == nullptr)
            return false;
        m_elements.release();
        m_elements.reset(static_cast<XmlElementEntry*>(grown));
        m_elementCapacity = static_cast<uint32_t>(capacity);
    }
    index = m_elementCount++;
    return true;
}

bool CXmlDocument::AddAttribute(uint32_t nameOffset, uint32_t valueOffset)
{
    if (m_attributeCount == m_attributeCapacity) {
        const uint64_t capacity = uint64_t{m_attributeCapacity} * 2 + 1024;
        if (capacity > std::numeric_limits<uint32_t>::max() ||
            capacity > std::numeric_limits<size_t>::max() / sizeof(XmlAttributeEntry))
            return false;
        void* grown =
            std::realloc(m_attributes.get(), static_cast<size_t>(capacity) * sizeof(XmlAttributeEntry));
        if (grown == nullptr)
            return false;
        m_attributes.release();
        m_attributes.reset(static_cast<XmlAttributeEntry*>(grown));
        m_attributeCapacity = static_cast<uint32_t>(capacity);
    }
    m_attributes.get()[m_attributeCount++] = XmlAttributeEntry{nameOffset, valueOffset};
    return true;
}

bool CXmlDocument::Fail(const wchar_t* message, const wchar_t* location)
{
    CopyLimited(m_lastError, kErrorCapacity, message);
    CopyLimited(m_lastErrorLocation, kLocationCapacity, location);
    return false;
}

// The text ended with elements still open, which is allowed near the top: their names and texts
// are terminated as a closing tag would have done. While open, an element keeps the offset where
// its text ends in its nextSibling field.
void CXmlDocument::CloseOpenElements(uint32_t parent)
{
    wchar_t* text = m_text.get();
    XmlElementEntry* elements = m_elements.get();
    for (uint32_t i = parent; i != 0; i = elements[i].parent) {
        XmlElementEntry& e = elements[i];
        *SkipName(text + e.nameOffset) = 0;
        text[e.nextSibling] = 0;
        e.nextSibling = 0;
    }
}

bool CXmlDocument::Parse()
{
    m_lastError[0] = 0;
    m_lastErrorLocation[0] = 0;
    uint32_t sentinel = 0;
    if (!ReserveEntry(sentinel))
        return false;
    m_elements.get()[0] = XmlElementEntry{0, 0, 0, 0, 0, 0, 0};

    wchar_t* const text = m_text.get();
    wchar_t* p = text;
    // The level being parsed: the open element whose children these are (0 = top level), and the
    // element it produced last.
    uint32_t parent = 0;
    uint32_t last = 0;

    for (;;) {
        p = SkipSpace(p);
        // Trailing blanks end the text as well as the terminator does, so a blank text loads.
        if (*p == 0 && parent <= 1) {
            CloseOpenElements(parent);
            return true;
        }
        if (*p != L'<')
            return Fail(L"Expected start tag", p);

        if (p[1] == L'/') {
            // The level ends; at the top that ends the parse and the rest is ignored.
            if (parent == 0)
                return true;
            XmlElementEntry* elements = m_elements.get();
            const uint32_t closing = parent;
            wchar_t* name = text + elements[closing].nameOffset;
            wchar_t* nameEnd = SkipName(name);
            text[elements[closing].nextSibling] = 0;
            elements[closing].nextSibling = 0;
            *p = 0;
            p = SkipSpace(p + 2);
            const size_t nameLength = static_cast<size_t>(nameEnd - name);
            if (std::wcsncmp(p, name, nameLength) != 0)
                return Fail(L"Unmatched closing tag", p);
            p = SkipSpace(p + nameLength);
            if (*p++ != L'>')
                return Fail(L"Unmatched closing tag", p);
            *nameEnd = 0;
            p = SkipSpace(p);
            parent = elements[closing].parent;
            last = closing;
            continue;
        }

        *p = 0;
        p = SkipSpace(p + 1);
        if (*p == L'!' || *p == L'?') {
            const wchar_t close = *p == L'!' ? L'-' : L'?';
            while (*p != 0 && !(p[0] == close && p[1] == L'>'))
                ++p;
            if (*p != 0)
                p += 2;
            p = SkipSpace(p);
            continue;
        }

        uint32_t index = 0;
        if (!ReserveEntry(index))
            return false;
        XmlElementEntry* elements = m_elements.get();
        elements[index] =
            XmlElementEntry{static_cast<uint32_t>(p - text), parent, 0, 0, 0, m_attributeCount, 0};
        if (last != 0)
            elements[last].nextSibling = index;
        else if (parent != 0)
            elements[parent].firstChild = index;
        last = index;

        wchar_t* nameEnd = SkipName(p);
        p = nameEnd;
        if (*p == 0)
            return Fail(L"Error parsing element name", p);
        if (!ParseAttributes(p, index))
            return false;
        // The attribute table may have grown, but the element table has not moved.

        p = SkipSpace(p);
        if (p[0] == L'/' && p[1] == L'>') {
            elements[index].dataOffset = static_cast<uint32_t>(p - text);
            *p = 0;
            p += 2;
        } else {
            if (*p != L'>')
                return Fail(L"Expected start-tag closing", p);
            ++p;
            elements[index].dataOffset = static_cast<uint32_t>(p - text);
            wchar_t* dataEnd = ParseData(p, L'<');
            if (*p == 0 && parent <= 1) {
                *nameEnd = 0;
                *dataEnd = 0;
                CloseOpenElements(parent);
                return true;
            }
            if (*p != L'<')
                return Fail(L"Expected end-tag start", p);
            // Open: the children (or the closing tag) follow as a level of their own.
            elements[index].nextSibling = static_cast<uint32_t>(dataEnd - text);
            parent = index;
            last = 0;
            continue;
        }
        *nameEnd = 0;
        p = SkipSpace(p);
    }
}

bool CXmlDocument::ParseAttributes(wchar_t*& cursor, uint32_t element)
{
    // A local cursor stays in a register; the caller's is written back once.
    wchar_t* p = cursor;
    wchar_t* const text = m_text.get();
    const uint32_t first = m_attributeCount;
    bool ok = true;
    if (*p != L'>' && *p != L'/') {
        *p++ = 0;
        for (;;) {
            p = SkipSpace(p);
            if (*p == 0 || *p == L'>' || *p == L'/')
                break;
            wchar_t* name = p;
            wchar_t* nameEnd = SkipName(p);
            p = SkipSpace(nameEnd);
            if (*p != L'=') {
                ok = Fail(L"Error while parsing attributes", p);
                break;
            }
            *nameEnd = 0;
            p = SkipSpace(p + 1);
            if (*p++ != L'"') {
                ok = Fail(L"Expected attribute value", p);
                break;
            }
            wchar_t* value = p;
            wchar_t* valueEnd = ParseData(p, L'"');
            if (*p == 0) {
                ok = Fail(L"Error while parsing attribute string", p);
                break;
            }
            *valueEnd = 0;
            ++p;
            if (!AddAttribute(static_cast<uint32_t>(name - text), static_cast<uint32_t>(value - text))) {
                ok = false;
                break;
            }
        }
    }
    m_elements.get()[element].attributeCount = m_attributeCount - first;
    cursor = p;
    return ok;
}

// ---- CXmlNode ----

CXmlNode CXmlNode::Link(uint32_t index) const
{
    if (m_owner == nullptr || index == 0)
        return {};
    return CXmlNode(m_owner, index);
}

const wchar_t* CXmlNode::Name() const
{
    if (m_owner == nullptr)
        return nullptr;
    return m_owner->m_text.get() + m_owner->m_elements.get()[m_index].nameOffset;
}

const wchar_t* CXmlNode::Value() const
{
    if (m_owner == nullptr)
        return nullptr;
    return m_owner->m_text.get() + m_owner->m_elements.get()[m_index].dataOffset;
}

CXmlNode CXmlNode::Parent() const
{
    return m_owner ? Link(m_owner->m_elements.get()[m_index].parent) : CXmlNode();
}

CXmlNode CXmlNode::FirstChild() const
{
    return m_owner ? Link(m_owner->m_elements.get()[m_index].firstChild) : CXmlNode();
}

CXmlNode CXmlNode::NextSibling() const
{
    return m_owner ? Link(m_owner->m_elements.get()[m_index].nextSibling) : CXmlNode();
}

bool CXmlNode::HasChildren() const
{
    return m_owner != nullptr && m_owner->m_elements.get()[m_index].firstChild != 0;
}

const XmlAttributeEntry* CXmlNode::Attribute(int index) const
{
    const XmlElementEntry& e = m_owner->m_elements.get()[m_index];
    const auto count =
        static_cast<int>(e.attributeCount < kMaxAttributes ? e.attributeCount : kMaxAttributes);
    if (index < 0 || index >= count)
        return nullptr;
    return m_owner->m_attributes.get() + e.firstAttribute + index;
}

bool CXmlNode::HasAttributes() const
{
    return AttributeCount() > 0;
}

int CXmlNode::AttributeCount() const
{
    if (m_owner == nullptr)
        return 0;
    const uint32_t count = m_owner->m_elements.get()[m_index].attributeCount;
    return static_cast<int>(count < kMaxAttributes ? count : kMaxAttributes);
}

const wchar_t* CXmlNode::AttributeName(int index) const
{
    if (m_owner == nullptr)
        return nullptr;
    const XmlAttributeEntry* a = Attribute(index);
    return a ? m_owner->m_text.get() + a->nameOffset : L"";
}

const wchar_t* CXmlNode::AttributeValue(int index) const
{
    if (m_owner == nullptr)
        return nullptr;
    const XmlAttributeEntry* a = Attribute(index);
    return a ? m_owner->m_text.get() + a->valueOffset : L"";
}

const wchar_t* CXmlNode::FindAttributeValue(const wchar_t* name) const
{
    if (m_owner == nullptr || name == nullptr)
        return nullptr;
    const wchar_t* text = m_owner->m_text.get();
    const int count = AttributeCount();
    const XmlAttributeEntry* attributes = count > 0 ? Attribute(0) : nullptr;
    for (int i = 0; i < count; ++i) {
        if (std::wcscmp(text + attributes[i].nameOffset, name) == 0)
            return text + attributes[i].valueOffset;
    }
    return nullptr;
}

bool CXmlNode::FindAttribute(const wchar_t* name, wchar_t* buffer, size_t capacity) const
{
    const wchar_t* value = FindAttributeValue(name);
    if (value == nullptr)
        return false;
    if (buffer == nullptr)
        return true;
    size_t n = 0;
    for (; n < capacity && value[n] != 0; ++n)
        buffer[n] = value[n];
    if (n < capacity)
        buffer[n] = 0;
    return true;
}

} // namespace SkinUI
