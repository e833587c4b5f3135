/*
 * Replaces the message-box hook while the recorder lives: each request is logged in order and
 * answered from the queued answers, then with the default once they run out.
 */
#include "uikit/test/message_box_recorder.h"

namespace uikit::test {

MessageBoxRecorder::MessageBoxRecorder(int defaultAnswer) : defaultAnswer_(defaultAnswer) {
    previous_ = SetMessageBoxHook([this](const MessageBoxRequest& request) {
        boxes_.push_back(request);
        if (answers_.empty())
            return defaultAnswer_;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // Puts back the hook this one replaced, so the earlier hook works again.
    SetMessageBoxHook(std::move(previous_));
}

std::vector<QString> MessageBoxRecorder::Texts() const {
    std::vector<QString> texts;
    texts.reserve(boxes_.size());
    for (const MessageBoxRequest& b : boxes_)
        texts.push_back(b.text);
    return texts;
}

} // namespace uikit::test
