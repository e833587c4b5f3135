// The validator a command is for, looked at on the line before the command sends anything and
// again before it sends after an exchange that went unanswered: a validator can be swapped for
// another while a question is up or a cable is out, faster than any poll sees. Another unit, or
// none, ends the command there: nothing more is sent. A guard serves one command: its refusal
// ends that command only, and the next command builds a guard of its own, which looks again.
// One command's worker uses it at a time; the window's thread reads the outcome once the
// command has ended. No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace qv4hd {

class CUnitGuard {
public:
    enum class Verdict {
        Admitted,  // the unit checked is the command's (or none was checked yet)
        OtherUnit, // another validator answers on the line
        NoUnit,    // no validator answers on the line
    };

    // `forSerial`: the validator the command is for; none: the one found at the first check
    // (a command for whichever validator is on the line as the user gives it).
    CUnitGuard(std::uint8_t session, std::uint16_t baseYear,
               std::optional<std::uint32_t> forSerial);

    // True when the command may send now. The serial is read when a check is owed (before the
    // first send, after an exchange that went unanswered): one read per check. Once refused,
    // always false: the command it guards is over.
    bool Admits();
    // One exchange under the guard: not sent unless admitted; a failed one owes a check
    // before anything more is sent, made at once.
    bool Send(const std::function<bool()>& exchange);
    // The next send is preceded by a check: an exchange got no good answer, or the user was
    // asked something again since the last check.
    void RequireCheck() { owed_ = true; }

    Verdict GetVerdict() const { return verdict_; }
    bool Refused() const { return verdict_ != Verdict::Admitted; }
    // Whether anything was sent under the guard before it refused.
    bool SentBefore() const { return sent_; }
    std::optional<std::uint32_t> ForSerial() const { return forSerial_; }
    // The serial another validator answered with.
    std::uint32_t FoundSerial() const { return found_; }
    // Whether the guarded change is a command the validator carries out (a reset, a test, a
    // page's device command) rather than a write of values: a refusal says so.
    void MarkCommand() { command_ = true; }
    bool IsCommand() const { return command_; }

private:
    std::uint8_t session_;
    std::uint16_t baseYear_;
    std::optional<std::uint32_t> forSerial_;
    bool owed_ = true;
    bool sent_ = false;
    bool command_ = false;
    Verdict verdict_ = Verdict::Admitted;
    std::uint32_t found_ = 0;
};

// `exchange` under `unit` when there is one, else as it is.
bool SendGuarded(CUnitGuard* unit, const std::function<bool()>& exchange);

} // namespace qv4hd
