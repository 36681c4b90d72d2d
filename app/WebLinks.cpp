/*
 * Builds the addresses of the help pages kept in the help folder under the program folder. Every
 * link method goes through page(), which joins the folder, the page name and an optional fragment.
 * referencePage chooses a page by symbology constant.
 */
#include "WebLinks.h"

#include "SymbologyTable.h"

#include <QUrl>

namespace bc {

QString WebLinks::page(const QString& name, const QString& fragment) const
{
    // dir_ must already end with '/', since "help/" is appended directly; fromLocalFile turns the
    // path into a file URL, and the fragment, when given, follows as "#about" for homePage.
    QUrl url = QUrl::fromLocalFile(dir_ + QStringLiteral("help/") + name);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url.toString(QUrl::FullyEncoded);
}

QString WebLinks::website() const { return page(QStringLiteral("index.html")); }
QString WebLinks::englishEdition() const { return page(QStringLiteral("english.html")); }
QString WebLinks::contactPage() const { return page(QStringLiteral("contact.html")); }
QString WebLinks::homePage() const { return page(QStringLiteral("index.html"), QStringLiteral("about")); }
QString WebLinks::chat() const { return page(QStringLiteral("contact.html"), QStringLiteral("chat")); }

QString WebLinks::tutorial(const QString& topic) const
{
    return page(QStringLiteral("print.html"), topic);
}

QString WebLinks::referencePage(int symbology) const
{
    switch (symbology) {
    case kSymGs1_128: return page(QStringLiteral("gs1-128.html"));
    case kSymIsbn: return page(QStringLiteral("isbn.html"));
    case kSymItf14: return page(QStringLiteral("itf-14.html"));
    // Every symbology without its own article gets an empty string, not a page address.
    default: return {};
    }
}

} // namespace bc
