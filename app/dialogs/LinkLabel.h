#pragma once
// A caption that behaves like a web link: blue, underlined, a hand cursor,
// and a click signal. The caption stays plain text (no markup), so what the
// label says is exactly its text().

#include <QLabel>

namespace bc {

class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace bc
