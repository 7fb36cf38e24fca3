// KX3310: no public description of this set exists, so the display does what every set here has
// in common. Characters are written with the overwrite mode's wrap, the usual cursor controls act,
// and every other control byte is ignored.
#include "display/interpreter/commandsets/CommandSets.h"

namespace {

enum Action
{
    Back,
    Forward,
    Down,
    Home,
    Clear,
    CarriageReturn,
};

constexpr CommandEntry kTable[] = {
    {"08", "cursor left", Back},
    {"09", "cursor right", Forward},
    {"0A", "cursor to the other row, same column", Down},
    {"0B", "cursor home", Home},
    {"0C", "clear screen, cursor home", Clear},
    {"0D", "cursor to column 1", CarriageReturn},
};

class Kx3310Commands : public TableCommandSet
{
public:
    Kx3310Commands() : TableCommandSet(kTable, Rules{}) {}

    void powerOn(DisplayContext& context) override
    {
        resetParser();
        context.resetDisplay(DisplayMode::Overwrite, Screen::VerticalRule::Eager, true);
    }

protected:
    void execute(DisplayContext& context, int action, std::span<const std::uint8_t>) override
    {
        Screen& screen = context.screen;
        switch (action) {
        case Back:
            screen.left();
            return;
        case Forward:
            screen.right();
            return;
        case Down:
            screen.down();
            return;
        case Home:
            screen.home();
            return;
        case Clear:
            screen.clear();
            return;
        case CarriageReturn:
            screen.moveTo(screen.state().row, 0);
            return;
        }
    }
};

} // namespace

namespace CommandSets {

CommandTable kx3310Table()
{
    return {"KX3310", kTable};
}

std::unique_ptr<CommandSet> makeKx3310()
{
    return std::make_unique<Kx3310Commands>();
}

} // namespace CommandSets
