#pragma once
// A forward-only reader of XML held in memory, for the large parts of a
// workbook (the sheet and its shared strings), where a document tree would
// take several times the memory of the text it is built from.
//
// It reports what a damaged part shows (a cut-off end, tags that do not
// match, broken markup) with the byte offset, and refuses a document type
// declaration, which workbook parts never carry. Namespaces are reduced to
// local names: the prefix before ':' is dropped. Entity references are
// resolved only where the caller asks (appendXmlText), so text that is
// skipped costs nothing.

#include <string>
#include <string_view>
#include <vector>

namespace bc {

class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(std::string_view xml);

    Token next();

    // The element's local name, for StartElement and EndElement.
    std::string_view name() const { return name_; }
    // An attribute of the current start tag by local name, raw (entity
    // references unresolved); null data when absent.
    std::string_view attribute(std::string_view localName) const;
    // The raw characters of a Text token; a CDATA section comes as a Text
    // token with cdata() true and nothing to resolve.
    std::string_view text() const { return text_; }
    bool cdata() const { return cdata_; }

    // For Error: what is wrong and where.
    const std::string& error() const { return error_; }
    size_t errorOffset() const { return errorOffset_; }

private:
    Token fail(const char* what, size_t at);
    Token startTag();
    Token endTag();
    bool skipUntil(std::string_view terminator);

    std::string_view xml_;
    size_t pos_ = 0;
    std::vector<std::string_view> open_; // qualified names of the open elements
    bool rootSeen_ = false;
    bool pendingEnd_ = false;            // after <x/>: the EndElement still to report

    std::string_view name_;
    std::vector<std::pair<std::string_view, std::string_view>> attributes_;
    std::string_view text_;
    bool cdata_ = false;
    std::string error_;
    size_t errorOffset_ = 0;
};

// Appends `raw` with its entity and character references resolved and its
// line ends (CR LF, CR) made LF. False for a malformed or unknown reference.
bool appendXmlText(std::string_view raw, std::string* out);

// Resolves the _xHHHH_ escapes a workbook writes for characters that XML
// cannot carry (_x000D_ for CR, _x005F_ for an underscore itself).
void resolveOoxmlEscapes(std::string* text);

} // namespace bc
