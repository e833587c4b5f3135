/*
 * Reads and writes the Status page's settings with the session carried in the page context.
 * ReadFromDevice reads the option words and hands them to DecodeOptions. It then reads the
 * remaining settings, each only for the model classes that have it, and keeps going after any
 * failure. WriteToDevice first applies the forced values and composes the words. It stores the
 * composed words back into `values`, then sends each setting through Exchange. The button commands
 * at the end update the same `values` the page shows.
 */
#include "model/StatusModel.h"

#include <cstdint>

#include "model/ModelClass.h"
#include "serilon/Serilon.h"

namespace qv4hd {
namespace {

// Every variable-length reply lands in a buffer as large as any ccTalk reply.
struct Reply {
    // 255 bytes, as large as any ccTalk reply; the read call fills `data` and sets `length` to the
    // bytes received.
    std::uint8_t data[255] = {};
    std::uint32_t length = 0;
};

// Most significant byte first: bytes 12 34 56 78 give 0x12345678.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void PutBigEndian32(std::uint32_t v, std::uint8_t* p) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

// A 4-byte option word; a reply of another length leaves `word` as it was.
bool ReadWord(int (*read)(std::uint8_t, std::uint8_t*, std::uint32_t*), std::uint8_t session,
              std::uint32_t& word) {
    Reply r;
    // A zero return from the call is a failure; the word needs exactly four bytes.
    if (read(session, r.data, &r.length) == 0 || r.length != 4) {
        return false;
    }
    word = BigEndian32(r.data);
    return true;
}

bool ReadThree(int (*read)(std::uint8_t, std::uint8_t*, std::uint32_t*), std::uint8_t session,
               std::array<std::uint8_t, 3>& out) {
    Reply r;
    // Three bytes or more pass, and only the first three are kept.
    if (read(session, r.data, &r.length) == 0 || r.length < 3) {
        return false;
    }
    out = {r.data[0], r.data[1], r.data[2]};
    return true;
}

} // namespace

bool CQV7StatusModel::ReadFromDevice(const PageContext& c) {
    const std::uint8_t s = c.session;
    const std::uint8_t cls = c.modelClass;
    StatusValues& v = values;
    bool ok = true;
    refreshWanted = false;

    // Seeded with the stored words, so a failed read decodes the previous words instead of zero.
    std::uint32_t w1 = v.word1;
    std::uint32_t w2 = v.word2;
    // `ok &=` collects failures while every later step still runs.
    ok &= ReadWord(CCT_CustomReadOption, s, w1);
    if (c.secondOptionWord) {
        ok &= ReadWord(CCT_CustomReadOption2, s, w2);
    }
    DecodeOptions(v, w1, w2, c);

    // The enabled coin only applies in validator mode with warning outputs; otherwise it is 0, as
    // WriteToDevice sends then.
    if (v.operatingMode == kModeValidator && v.parallelMode == kWarning) {
        std::uint8_t coin = v.enabledCoin;
        const bool got = CCT_CustomRequestEnableCoin(s, &coin) != 0;
        ok &= got;
        if (got) {
            v.enabledCoin = coin;
        }
    } else {
        v.enabledCoin = 0;
    }

    ok &= ReadThree(CCT_RequestCommsRevision, s, v.commsRevision);
    ok &= ReadThree(CCT_RequestCommsStatus, s, v.commsStatus);

    // A change-giver has no coding command, so both are shown as 0.
    if (cls == kClassChangeGiver) {
        v.checksumType = 0;
        v.encryption = 0;
    } else {
        std::uint8_t crc = 0;
        std::uint8_t enc = 0;
        if (CCT_CustomReadCRCCoding(s, &crc, &enc) != 0) {
            // Device code 1 shows as 0 ("Checksum 8 bit") and any other as 1 ("CRC 16 bit");
            // encryption is on only for code 1.
            v.checksumType = crc == 1 ? 0 : 1;
            v.encryption = enc == 1 ? 1 : 0;
        } else if (CCT_SimplePoll(s) != 0) {
            // The validator answers but holds a coding outside the two the protocol knows: no
            // coding is shown, and a Write sends none unless one is chosen. Failing the page
            // instead would have it read again and again, and never written.
            v.checksumType = -1;
            v.encryption = 0;
        } else {
            ok = false;
        }
    }

    std::uint8_t inhibitTime = 0;
    std::uint8_t alarm = 0;
    if (CCT_CustomRequestFishData(s, &inhibitTime, &alarm) != 0) {
        v.cosInhibitTime = inhibitTime;
        v.alarmInterval = alarm;
    } else {
        ok = false;
    }

    if (cls != kClassChangeGiver) {
        std::uint8_t t = 0;
        if (CCT_CustomReadParallelTime(s, &t) != 0) {
            v.parallelTime = t;
        } else {
            ok = false;
        }
    }
    // Not read from the device: the address is always shown as 2.
    v.address = 2;

    {
        std::uint8_t prio[2] = {};
        std::uint32_t length = 0;
        // The first byte is the unit; only unit 2 updates the value, any other keeps the previous
        // one, and the step still counts as done.
        if (CCT_RequestPollingPriority(s, prio, &length) != 0 && length >= 2) {
            if (prio[0] == 2) { // units of 10 ms
                v.pollingPriority = prio[1];
            }
        } else {
            ok = false;
        }
    }

    // Both update `values` too: the status text and the "Inhibited" box.
    ok &= UpdateDeviceStatus(s);
    ok &= GetMasterInhibit(s);

    if (cls != kClassChangeGiver) {
        if (cls == kClassRestricted) {
            // A restricted model has no parallel key, so it shows as zeros with no exchange.
            v.parallelKey = {0, 0, 0};
        } else {
            Reply r;
            if (CCT_CustomReadParallelKey(s, r.data, &r.length) != 0 && r.length == 3) {
                v.parallelKey = {r.data[0], r.data[1], r.data[2]};
            } else {
                v.parallelKey = {0, 0, 0};
                ok = false;
            }
            std::uint8_t wd = 0;
            if (CCT_CustomReadWatchDog(s, &wd) != 0) {
                v.watchdogByte = wd;
                // Bit 7 set gives frequency 0 ("0.5 Hz") and clear gives 1 ("Fixed"); the low
                // three bits are the channel, and 0 shows as 1. E.g. 0x85 is 0.5 Hz on channel 5,
                // and 0x00 is Fixed on channel 1.
                v.watchdogFrequency = (wd & 0x80u) != 0 ? 0 : 1;
                v.watchdogChannel = std::uint8_t(wd & 7u);
                if (v.watchdogChannel == 0) {
                    v.watchdogChannel = 1;
                }
            } else {
                ok = false;
            }
        }
        std::uint8_t jam = 0;
        if (CCT_CustomReadJamTime(s, &jam) != 0) {
            v.maxCashSensorTime = jam;
        } else {
            ok = false;
        }
    }

    // Read only when the context says the model has a deck-open credit; otherwise it is 0.
    if (c.deckOpenCredit) {
        std::uint8_t credit = 0;
        if (CCT_CustomReadDeckOpenCredit(s, &credit) != 0) {
            v.deckOpenCredit = credit;
        } else {
            ok = false;
        }
    } else {
        v.deckOpenCredit = 0;
    }
    return ok;
}

bool CQV7StatusModel::WriteToDevice(const PageContext& c) {
    const std::uint8_t s = c.session;
    const std::uint8_t cls = c.modelClass;
    StatusValues& v = values;
    refreshWanted = false;
    // Forced values come first, so boxes they clear reach the composed word bits.
    ApplyForcedValues(v, c);
    const ComposedOptions words = ComposeOptions(v, c);
    inconsistent = words.inconsistent;
    // Stored back so ModeField below and the page see the words actually sent.
    v.word1 = words.word1;
    v.word2 = words.word2;
    v.watchdogByte = words.watchdogByte;
    bool ok = true;

    // One buffer serves both words; each lambda runs before the buffer is refilled.
    std::uint8_t bytes[4];
    PutBigEndian32(v.word1, bytes);
    ok &= Exchange(c, [&] { return CCT_CustomWriteOption(s, bytes, 4) != 0; });
    if (c.secondOptionWord) {
        PutBigEndian32(v.word2, bytes);
        ok &= Exchange(c, [&] { return CCT_CustomWriteOption2(s, bytes, 4) != 0; });
    }
    const bool warning = v.operatingMode == kModeValidator && v.parallelMode == kWarning;
    ok &= Exchange(c,
                   [&] { return CCT_CustomModifyEnableCoin(s, warning ? v.enabledCoin : 0) != 0; });
    // A checksumType of -1 (an unknown coding read) sends nothing.
    if (cls != kClassChangeGiver && v.checksumType >= 0) {
        ok &= Exchange(c, [&] {
            // The inverse of the read mapping: 0 sends 1, 1 sends 0.
            return CCT_CustomWriteCRCCoding(s, v.checksumType == 0 ? 1 : 0,
                                            std::uint8_t(v.encryption != 0 ? 1 : 0)) != 0;
        });
    }
    ok &= Exchange(
        c, [&] { return CCT_CustomWriteFishData(s, v.cosInhibitTime, v.alarmInterval) != 0; });
    if (cls != kClassChangeGiver) {
        ok &= Exchange(c, [&] { return CCT_CustomWriteParallelTime(s, v.parallelTime) != 0; });
    }
    ok &= Exchange(c, [&] { return CCT_CustomModifyPollingPriority(s, v.pollingPriority) != 0; });
    // Reads bits 15-16 of the word1 just composed; 3 is written for every mode but validator and
    // totalizer, and only then is the master inhibit sent.
    if (v.ModeField() == 3) {
        ok &= Exchange(c, [&] { return SetMasterInhibit(s); });
    }
    if (cls != kClassRestricted && cls != kClassChangeGiver) {
        ok &= Exchange(c,
                       [&] { return CCT_CustomWriteParallelKey(s, v.parallelKey.data(), 3) != 0; });
        ok &= Exchange(c, [&] { return CCT_CustomWriteWatchDog(s, v.watchdogByte) != 0; });
    }
    // modeAsRead holds the mode decoded at the last read, so any mode change asks for a full
    // re-read.
    if (v.operatingMode != v.modeAsRead) {
        refreshWanted = true;
    }
    if (c.deckOpenCredit) {
        ok &= Exchange(c, [&] { return CCT_CustomWriteDeckOpenCredit(s, v.deckOpenCredit) != 0; });
    }
    return ok;
}

void CQV7StatusModel::ShareSettings(PageContext& c) const {
    c.operatingMode = values.operatingMode;
    // The duty cycle is bits 2-3 of word 2; e.g. word2 0x0C gives 3.
    c.dutyCycle = int((values.word2 >> 2) & 3u);
    c.sixtyFourCoins = values.Box(StatusBox::SixtyFourCoins);
    c.tot2xMode = values.Tot20() || values.Tot22();
}

bool CQV7StatusModel::UpdateCommsStatus(std::uint8_t session) {
    return ReadThree(CCT_RequestCommsStatus, session, values.commsStatus);
}

bool CQV7StatusModel::ResetCommsStatus(std::uint8_t session) {
    // The counters are read again only when the clear succeeded.
    return CCT_ClearCommsStatus(session) != 0 && UpdateCommsStatus(session);
}

bool CQV7StatusModel::UpdateDeviceStatus(std::uint8_t session) {
    std::uint8_t status = 0;
    if (CCT_RequestStatus(session, &status) == 0) {
        return false;
    }
    // Status 0..2 map to their own texts; every higher status shares the fourth.
    values.statusTextId = StatusTextId(status);
    return true;
}

bool CQV7StatusModel::SetMasterInhibit(std::uint8_t session) {
    // Inverted: a checked "Inhibited" box sends 0; GetMasterInhibit maps a read 0 back to checked.
    return CCT_ModifyMasterInhibitStatus(session, values.Box(StatusBox::Inhibited) != 0 ? 0 : 1) !=
           0;
}

bool CQV7StatusModel::GetMasterInhibit(std::uint8_t session) {
    std::uint8_t inhibit = 0;
    if (CCT_RequestMasterInhibitStatus(session, &inhibit) == 0) {
        return false;
    }
    values.Box(StatusBox::Inhibited) = inhibit == 0 ? 1 : 0;
    return true;
}

} // namespace qv4hd
