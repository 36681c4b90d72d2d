#pragma once
// A forward-only reader of XML, for the large parts of a workbook (the sheet
// and its shared strings), where a document tree would take several times
// the memory of the text it is built from. The text is either held in memory
// whole or read piece by piece as the scanner goes, so that only a small
// window of it is in memory at a time.
//
// It reports what a damaged part shows (a cut-off end, tags that do not
// match, broken markup) with the byte offset, and refuses a document type
// declaration, which workbook parts never carry. Namespaces are reduced to
// local names: the prefix before ':' is dropped. Entity references are
// resolved only where the caller asks (appendXmlText), so text that is
// skipped costs nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End, Error };

    // Appends the next piece of the document to `buffer`; false at its end
    // (or when reading failed, which the caller then knows itself).
    using Refill = std::function<bool(std::string* buffer)>;

    // The whole document, in memory for as long as the scanner is used.
    explicit XmlScanner(std::string_view xml);
    // A document read piece by piece.
    explicit XmlScanner(Refill refill);

    Token next();

    // What next() returned is described by these until the following call.
    // The element's local name, for StartElement and EndElement.
    std::string_view name() const { return name_; }
    // An attribute of the current start tag that has no namespace prefix,
    // raw (entity references unresolved); null data when absent.
    std::string_view attribute(std::string_view name) const;
    // The raw characters of a Text token; a CDATA section comes as a Text
    // token with cdata() true and nothing to resolve.
    std::string_view text() const { return text_; }
    bool cdata() const { return cdata_; }

    // For Error: what is wrong and where (bytes from the document's start).
    const std::string& error() const { return error_; }
    size_t errorOffset() const { return errorOffset_; }

private:
    enum class Step { Produced, Skipped, NeedMore };

    Step attempt(Token* token);
    Step startTag(Token* token);
    // One attribute of a start tag at *p, kept in attributes_ and *p moved
    // past it; when the tag cannot go on, the step it ends in.
    std::optional<Step> attribute(size_t tagAt, size_t* p, Token* token);
    Step endTag(Token* token);
    Step fail(const char* what, size_t at, Token* token);
    bool more();

    std::string_view data_; // the document, or the window of it in buffer_
    std::string buffer_;
    Refill refill_;
    bool ended_ = false;     // nothing more will come
    size_t pos_ = 0;         // in data_
    size_t consumed_ = 0;    // bytes dropped from the front of buffer_ so far

    std::vector<std::string> open_; // qualified names of the open elements
    bool rootSeen_ = false;
    bool pendingEnd_ = false;       // after <x/>: the EndElement still to report
    std::string pendingName_;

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
