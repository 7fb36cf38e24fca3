/*
 * Accepts an edit only if it stays within the limit or equals the last accepted text; each
 * accepted input becomes that text.
 */
#include "pages/CellLengthLimit.h"

#include <utility>

CellLengthLimit::CellLengthLimit(int characters, QString current, QObject* parent)
    : QValidator(parent), m_characters(characters), m_accepted(std::move(current))
{
}

QValidator::State CellLengthLimit::validate(QString& input, int& position) const
{
    static_cast<void>(position);
    if (input.size() > m_characters && input != m_accepted)
        return Invalid;
    m_accepted = input;
    return Acceptable;
}
