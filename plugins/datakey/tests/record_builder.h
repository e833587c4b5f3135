// Audit records for the file tests, made the way the window gets them: a block built by the
// simulator's block builder, decoded by the audit memory decoder.
#pragma once

#include "datakey/audit_block_builder.h"
#include "model/AuditImage.h"

#include <gtest/gtest.h>

namespace tallivon::test {

inline HJAuditRecord RecordOf(const devsim::SimAudit& audit) {
    const auto block = devsim::BuildBlock(audit);
    const AuditParseResult result = ParseAuditImage(block.data(), block.size());
    EXPECT_FALSE(result.corrupt);
    EXPECT_EQ(result.records.size(), 1u);
    return result.records.empty() ? HJAuditRecord{} : result.records[0];
}

} // namespace tallivon::test
