/*
 * Builds pieces of HTML report text and writes a filled report. The template is read whole and
 * changed by the caller's fill callback. The result goes beside the template, or into the user
 * data folder when the template's folder is not writable.
 */
#include "pluginsupport/ReportFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/user_folders.h"
#include "platform/whole_file.h"

std::string ReportProductRow(char table, int line) {
    char row[400];
    std::snprintf(row, sizeof row,
                  "<tr align=\"right\"><td>%3d</td> <td width=\"5px\"></td> <td>RID_P%c%03d</td> "
                  "<td width=\"5px\"></td> <td>RID_PN%c%03d</td> <td width=\"5px\"></td> "
                  "<td>RID_PT%c%03d</td></tr>\r\n",
                  line, table, line, table, line, table, line);
    return row;
}

// Places the decimal point by digit count and pads short values with zeros: 5 with 2 decimals
// gives "0.05". The result is right-aligned to 11 characters and never cut.
std::string ReportMoneyText(std::uint64_t amount, unsigned decimals) {
    std::string digits = std::to_string(amount);
    if (decimals > 0) {
        if (digits.size() <= decimals) {
            digits.insert(0, decimals + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - decimals, 1, '.');
    }
    constexpr std::size_t kWidth = 11;
    if (digits.size() < kWidth) {
        digits.insert(0, kWidth - digits.size(), ' ');
    }
    return digits;
}

std::string ReportPathFor(const std::string& templatePath) {
    std::string path = templatePath;
    // Drops every trailing 'l', so "report.html" becomes "report.htm".
    while (!path.empty() && path.back() == 'l') {
        path.pop_back();
    }
    if (platform::FolderWritable(platform::DirectoryOf(path))) {
        return path;
    }
    return platform::UserDataFolder() + "/" + std::filesystem::path(path).filename().string();
}

ReportOutcome WriteFilledReport(const std::string& templatePath,
                                const std::function<void(std::string& text)>& fill) {
    ReportOutcome outcome;
    // The template was installed beside the plug-in; a link there is the installer's.
    platform::WholeFileResult read =
        platform::ReadWholeFile(templatePath, kMaxReportTemplateBytes, platform::LinkRule::Follow);
    // A template that is missing, too large or unreadable is reported as TemplateMissing in every
    // case.
    if (!read.bytes) {
        outcome.status = ReportOutcome::Status::TemplateMissing;
        return outcome;
    }
    std::string text = std::move(*read.bytes);
    if (fill) {
        fill(text);
    }
    outcome.path = ReportPathFor(templatePath);
    std::error_code ignored;
    // A failure here is ignored, because it shows up as the write failure below.
    std::filesystem::create_directories(platform::DirectoryOf(outcome.path), ignored);
    int error = 0;
    if (platform::ReplaceFileContents(outcome.path, text, &error)) {
        outcome.status = ReportOutcome::Status::Written;
    } else {
        outcome.status = ReportOutcome::Status::WriteFailed;
        // Gives the errno text for the failure, or the EIO text when the replace gave no code.
        outcome.error = std::strerror(error != 0 ? error : EIO);
    }
    return outcome;
}
