/*
 * Maps each Outcome alternative to the text and icon the operator sees, through one std::visit
 * whose visitor holds one lambda per alternative.
 */
#include "link/TransferOutcome.h"

namespace Transfer {

namespace {

// Merges the lambdas' call operators into one overload set, so std::visit picks the one that
// matches the held alternative and fails to compile if any alternative is left out.
template <class... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

Message messageFor(const Outcome& outcome)
{
    return std::visit(
        Overloaded{
            [](const UploadDone&) {
                return Message{"Upload OK!", Icon::Information};
            },
            [](const UploadRefused& refused) {
                // A refusal with a fault shows faultMessage's text for it; one without a fault,
                // the header mismatch, shows the fixed text.
                return Message{refused.fault ? faultMessage(*refused.fault) : "Data1 Error", Icon::Warning};
            },
            [](const DownloadDone&) {
                return Message{"Download OK!", Icon::Information};
            },
            [](const DownloadRefused&) {
                return Message{"Download chek Error", Icon::Warning};
            },
            [](const TimedOut& timedOut) {
                return Message{timedOut.exchange == Exchange::Upload ? "Upload Time out"
                                                                     : "Download Time out",
                               Icon::Warning};
            },
            [](const PortFailed& failed) {
                return Message{failed.reason, Icon::Stop};
            },
        },
        outcome);
}

} // namespace Transfer
