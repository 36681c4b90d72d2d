#pragma once
// A captioned group of mutually exclusive choices whose value is the position
// of the chosen item, -1 for none. The position is the `currentIndex`
// property, named like QComboBox's, so code that stores list positions can
// treat both alike.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace bc {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged USER true)

public:
    // Items are arranged in `columns` columns, filled top to bottom.
    RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);

    int count() const;
    int columns() const { return columns_; }
    QString itemText(int index) const;
    QRadioButton* button(int index) const;

    int currentIndex() const;
    // An index past the last item chooses the last item; a negative one
    // clears the choice.
    void setCurrentIndex(int index);

signals:
    void currentIndexChanged(int index);

private:
    QButtonGroup* group_;
    int columns_;
    int lastReported_ = -1;
    void report();
};

} // namespace bc
