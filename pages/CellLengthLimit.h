#pragma once

#include <QString>
#include <QValidator>

// The limit on what the operator can type into a cell. A line edit's own maximum length would also
// cut the texts the page puts in, and those stand whole: after a reset to Hex a cell limited to one
// character still shows two digits. So the text the page put in last is always acceptable, and any
// edit that would leave more characters than the limit is refused, as a limited edit field does.
class CellLengthLimit final : public QValidator
{
public:
    CellLengthLimit(int characters, QString current, QObject* parent);

    void setLimit(int characters) { m_characters = characters; }
    void accept(const QString& text) { m_accepted = text; }

    State validate(QString& input, int& position) const override;

private:
    int m_characters;
    mutable QString m_accepted;
};
