#pragma once
// Numbers of workbook cells written the way the spreadsheet shows them: the
// General style and the number format codes a cell can carry (number,
// percent, scientific, fraction, text and date/time sections), in both date
// systems a workbook may count its days in.
//
// The texts are those of a Chinese desktop spreadsheet in a column wide
// enough for the whole text: no "####" for a narrow column, and the locale
// dependent built-in formats take their zh-CN form (short date yyyy/m/d,
// currency ¥, 上午/下午). Month and day names and AM/PM are Chinese (三月,
// 3月, 星期二, 二, 下午) unless a section names a locale of another
// language ([$-409]), as LibreOffice in a zh-CN profile writes them.

#include <QString>

#include <memory>
#include <vector>

namespace bc {

enum class DateSystem {
    Days1900, // serial 1 = 1900-01-01, with the leap day 1900-02-29 that never was
    Days1904, // serial 0 = 1904-01-01
};

// The value of a number cell as text: the shortest decimal that reads back as
// the same double; an exponent ("1E+20", "1E-07") only where it is shorter.
QString numberValueText(double value);

// The General format: whole numbers below 10^15 in full, anything else to at
// most 10 significant digits, with an exponent only beyond 10^15 or below
// 10^-9.
QString generalNumberText(double value);

// The serial of an ISO 8601 date, time or date and time ("2024-03-05",
// "2024-03-05T08:30:00", "08:30:00.5"), as an .xlsx date cell holds it;
// false for any other text or a date the date system cannot count.
bool serialFromIsoDate(QStringView text, DateSystem dates, double* serial);

// One number format code, parsed once and applied to many cells.
class NumberFormat {
public:
    NumberFormat(); // General
    explicit NumberFormat(const QString& code);
    ~NumberFormat();
    NumberFormat(const NumberFormat&);
    NumberFormat& operator=(const NumberFormat&);
    NumberFormat(NumberFormat&&) noexcept;
    NumberFormat& operator=(NumberFormat&&) noexcept;

    // The code of a built-in format id that a workbook uses without writing
    // it out; empty for an id with no built-in code (such a cell shows
    // General).
    static QString builtInCode(int id);

    bool isGeneral() const;

    // A number through the section that applies to it.
    QString format(double value, DateSystem dates) const;

    // A text cell: the text section's literals around the text when the code
    // has a text section, else the text unchanged.
    QString formatText(const QString& text) const;
    bool changesText() const;

    struct Section;

private:
    std::vector<Section> sections_;
    bool general_ = true;
};

} // namespace bc
