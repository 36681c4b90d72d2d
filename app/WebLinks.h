#pragma once
// Where the program's links lead. The help pages ship in the program folder
// (help/*.html) and open in the desktop's browser, so every link works
// offline and none depends on a web site that may go away.

#include <QString>

namespace bc {

class WebLinks {
public:
    // `programDir` is the executable's folder, ending with '/'.
    explicit WebLinks(QString programDir) : dir_(std::move(programDir)) {}

    QString website() const;          // the program's site with the video tutorials
    QString englishEdition() const;   // download page of the English edition
    QString contactPage() const;      // the maker's online contact page
    QString homePage() const;         // the maker's home page (about dialog)
    QString chat() const;             // instant-messaging contact (about dialog)
    QString tutorial(const QString& topic) const;   // print settings tutorials

    // Reference article on a symbology after a failed rendering: GS1-128 (16),
    // ISBN (69) and ITF-14 (89); empty for every other symbology.
    QString referencePage(int symbology) const;

    // The address of a help page `name` inside the program folder.
    QString page(const QString& name, const QString& fragment = {}) const;

private:
    QString dir_;
};

} // namespace bc
