// Records the message boxes a test causes and answers them (target uikit_testsupport).
#pragma once

#include <deque>
#include <vector>

#include "uikit/message_box.h"

namespace uikit::test {

// Installs itself as the message-box hook for its lifetime (and puts the previous hook back).
// Each box is recorded and answered with the next queued answer, else with `defaultAnswer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int defaultAnswer = IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<MessageBoxRequest>& Boxes() const { return boxes_; }
    // The texts shown, in order.
    std::vector<QString> Texts() const;
    void Clear() { boxes_.clear(); }

private:
    int defaultAnswer_;
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> boxes_;
    MessageBoxHook previous_;
};

} // namespace uikit::test
