/*
 * Builds the Command Setting page from its template and fills its four combo boxes from
 * CommandLists. It moves selected indices between the lists and the four public members:
 * ReadSelections goes from lists to members, ShowSelections from members to lists. After
 * construction the lists show the defaults while the members are still -1. Only changes of the
 * Character Type list are passed on, as the CharTypeChanged signal.
 */
#include "pages/CCommandPage.h"

#include "res/ControlIds.h"
#include "res/TemplateBuilder.h"
#include "res/Templates.h"
#include "settings/CommandLists.h"

#include <QComboBox>
#include <span>
#include <string_view>

namespace {

void fill(QComboBox* list, std::span<const std::string_view> entries)
{
    for (std::string_view entry : entries)
        list->addItem(QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size())));
}

void select(QComboBox* list, std::int32_t index)
{
    // A value that names no entry clears the selection instead of being clamped. For example, 7 on
    // a list of four entries gives -1.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

} // namespace

CCommandPage::CCommandPage(QWidget* parent) : QWidget(parent)
{
    TemplateBuilder::build(this, CommandPageTemplate());
    // This runs while the lists are still empty, so each list ends with no selection.
    ShowSelections();

    using namespace CommandLists;
    fill(list(CommandId::CharType), kCharacterTypes);
    fill(list(CommandId::CommandMode), kCommandModes);
    fill(list(CommandId::BaudRate), kBaudRates);
    fill(list(CommandId::Passthru), kPassthruModes);

    // The lists show the defaults while the members stay -1 until the main window assigns them.
    list(CommandId::CharType)->setCurrentIndex(kDefaultCharType);
    list(CommandId::CommandMode)->setCurrentIndex(kDefaultCommandMode);
    list(CommandId::BaudRate)->setCurrentIndex(kDefaultBaudRate);
    list(CommandId::Passthru)->setCurrentIndex(kDefaultPassthru);

    // The connection is made only after filling and defaulting, so neither of those emits
    // CharTypeChanged.
    connect(list(CommandId::CharType), &QComboBox::currentIndexChanged, this, &CCommandPage::CharTypeChanged);
}

void CCommandPage::ReadSelections()
{
    m_nCharType = list(CommandId::CharType)->currentIndex();
    m_nCommandMode = list(CommandId::CommandMode)->currentIndex();
    m_nBaudRate = list(CommandId::BaudRate)->currentIndex();
    m_nPassthru = list(CommandId::Passthru)->currentIndex();
}

void CCommandPage::ShowSelections()
{
    select(list(CommandId::CharType), m_nCharType);
    select(list(CommandId::CommandMode), m_nCommandMode);
    select(list(CommandId::BaudRate), m_nBaudRate);
    select(list(CommandId::Passthru), m_nPassthru);
}

QComboBox* CCommandPage::list(int id) const
{
    return Control<QComboBox>(this, id);
}
