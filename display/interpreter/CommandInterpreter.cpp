// Theory of operation
//
// The interpreter stands where a customer display's firmware stands: between the host's serial
// line and the 2 x 20 cells. It holds no port and no clock; feed() takes bytes, advance() is told
// how much time has passed, and the screen, the bytes for the printer port and the replies for
// the host are what come out.
//
// Power-on shows the configured welcome text: message 1 on row 1, and a 20-cell window running
// right to left round the 40 bytes of message 2 on row 2, one cell every 250 ms. The first byte
// fed erases it (blank screen, cursor home, the set's power-on mode) and then acts as usual.
//
// Every byte then passes the pass-through stage (PassThrough), which says whether it goes to the
// printer, to the display, or both, and takes ESC = n where that setting looks for it. A byte for
// the display goes to the command set of the configured Command Mode, which settles each byte it
// takes as a command, text or nothing (CommandSet); bytes it has taken but not settled are the
// unfinished command. The set switches only between the two UTC sets, on their own commands.
//
//   state        event                               effect                                next
//   -----------  ----------------------------------  ------------------------------------  -----------
//   welcome      advance                             row 2 window moves on                 welcome
//   welcome      byte                                erase, then as "running"              running
//   running      byte, pass-through holds ESC (=)    kept until the next byte tells        running
//   running      byte for the display                command set takes it                  running
//   running      unfinished command reaches 256      set forgets it, bytes settle as       running
//                bytes                               nothing
//   running      advance                             messages, clock and demo move on      running
//   any          powerOn                             settings replaced, welcome again      welcome
//
// betweenCommands() is true when nothing is held or unfinished, so that the owner may take a
// configuration request there without cutting a command in two.

#include "display/interpreter/CommandInterpreter.h"

#include "display/interpreter/commandsets/CommandSets.h"
#include "settings/CharacterSets.h"
#include "settings/CommandLists.h"
#include "settings/DotFont.h"
#include "settings/GlyphSource.h"

#include <algorithm>

namespace {

std::int32_t indexOrDefault(std::span<const std::string_view> list, std::int32_t index, std::int32_t fallback)
{
    return CommandLists::entry(list, index) ? index : fallback;
}

std::uint8_t shownByte(std::uint8_t byte)
{
    return byte < 0x20 ? 0x20 : byte;
}

} // namespace

CommandInterpreter::Config CommandInterpreter::configOf(const SettingsImage& image)
{
    const WorkingValues values = decodeImage(image);
    Config config;
    config.commandMode =
        indexOrDefault(CommandLists::kCommandModes, values.commandMode, CommandLists::kDefaultCommandMode);
    config.charType =
        indexOrDefault(CommandLists::kCharacterTypes, values.charType, CommandLists::kDefaultCharType);
    config.passthru =
        indexOrDefault(CommandLists::kPassthruModes, values.passthru, CommandLists::kDefaultPassthru);
    config.userChars = values.userChars;
    config.welcome1 = values.welcome1;
    config.welcome2 = values.welcome2;
    return config;
}

CommandInterpreter::CommandInterpreter(const Config& config)
{
    powerOn(config);
}

CommandInterpreter::~CommandInterpreter() = default;
CommandInterpreter::CommandInterpreter(CommandInterpreter&&) noexcept = default;
CommandInterpreter& CommandInterpreter::operator=(CommandInterpreter&&) noexcept = default;

void CommandInterpreter::powerOn(const Config& config)
{
    m_config = config;
    m_config.commandMode =
        indexOrDefault(CommandLists::kCommandModes, config.commandMode, CommandLists::kDefaultCommandMode);
    m_config.charType =
        indexOrDefault(CommandLists::kCharacterTypes, config.charType, CommandLists::kDefaultCharType);
    m_config.passthru =
        indexOrDefault(CommandLists::kPassthruModes, config.passthru, CommandLists::kDefaultPassthru);

    m_context = DisplayContext{};
    m_context.passThrough = PassThrough(static_cast<PassThrough::Setting>(m_config.passthru),
                                        m_config.commandMode == CommandSets::kCd5220);
    m_context.powerOnCharType = m_config.charType;
    m_context.screen.glyphs() = UserGlyphs::fromTable(m_config.userChars);
    startSet(m_config.commandMode);
    m_set->powerOn(m_context);
    showWelcome();
}

void CommandInterpreter::startSet(std::int32_t mode)
{
    m_set = CommandSets::make(mode);
    m_nActiveMode = mode;
}

void CommandInterpreter::showWelcome()
{
    Screen& screen = m_context.screen;
    std::vector<ScreenCell> row1;
    for (const std::uint8_t byte : m_config.welcome1)
        row1.push_back(screen.cellFor(shownByte(byte)));
    std::vector<ScreenCell> row2;
    for (const std::uint8_t byte : m_config.welcome2)
        row2.push_back(screen.cellFor(shownByte(byte)));
    screen.setRow(0, row1);
    screen.startMarquee(1, row2, Screen::Motion::Welcome);
    m_bWelcome = true;
}

void CommandInterpreter::feed(std::span<const std::uint8_t> bytes, Output& out)
{
    m_context.out = &out;
    for (const std::uint8_t byte : bytes)
        takeByte(byte);
    m_context.out = nullptr;
}

void CommandInterpreter::takeByte(std::uint8_t byte)
{
    if (m_bWelcome) {
        m_bWelcome = false;
        m_context.screen.clear();
    }
    if (const std::optional<PassThrough::Route> route = m_context.passThrough.routeAtOnce(byte)) {
        deliver(byte, *route);
        return;
    }
    m_context.passThrough.take(
        byte, [this] { return m_context.unsettled.empty() && m_set->idle(); },
        [this](std::uint8_t released, PassThrough::Route route) { deliver(released, route); });
}

void CommandInterpreter::deliver(std::uint8_t byte, PassThrough::Route route)
{
    if (route.printer && m_context.out)
        m_context.out->printer.push_back(byte);
    if (!route.display)
        return;
    m_context.unsettled.push_back(byte);
    m_set->take(m_context, byte);
    if (m_context.unsettled.size() >= kMaxUnfinished) {
        m_set->abandon(m_context);
        m_context.settleAll(ByteRole::Ignored);
    }
    if (m_context.switchRequest) {
        startSet(*m_context.switchRequest);
        m_context.switchRequest.reset();
    }
    m_context.screen.afterByte();
}

bool CommandInterpreter::betweenCommands() const
{
    return m_context.unsettled.empty() && m_set->idle() && !m_context.passThrough.holding();
}

void CommandInterpreter::advance(std::int64_t elapsedMs)
{
    if (elapsedMs <= 0)
        return;
    m_context.screen.advance(elapsedMs);
    m_set->advance(m_context, elapsedMs);
}

std::optional<std::int64_t> CommandInterpreter::msUntilChange() const
{
    const std::optional<std::int64_t> screen = m_context.screen.msUntilChange();
    const std::optional<std::int64_t> set = m_set->msUntilChange();
    if (screen && set)
        return std::min(*screen, *set);
    return screen ? screen : set;
}

DotGlyph CommandInterpreter::glyphAt(int row, int column) const
{
    const ScreenCell& cell =
        screen().cells[static_cast<std::size_t>(std::clamp(row, 0, ScreenState::kRows - 1))]
                      [static_cast<std::size_t>(std::clamp(column, 0, ScreenState::kColumns - 1))];
    DotGlyph glyph = cell.pattern ? *cell.pattern
                                  : DotFont::glyphOf(CharacterSets::characterOf(cell.charType, cell.code))
                                        .value_or(GlyphSource::kPlaceholder);
    if (cell.attributes & CellAttribute::Reversed)
        for (std::uint8_t& dots : glyph.rows)
            dots = static_cast<std::uint8_t>(~dots & 0x1F);
    return glyph;
}
