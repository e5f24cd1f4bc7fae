#pragma once
// The forum code as a forum shows it: the tags the program writes turned
// into rich text for the preview beside the code.

#include <QString>

namespace tabulon {

// HTML for the forum code `code` (lines split at line breaks). Understood:
// [url=…] and [url="…"], [color=…] and [color="…"], [b], [u], and [img],
// which shows its address as text. Any other text, unknown tags included,
// shows as it stands.
QString forumCodeHtml(const QString& code);

}  // namespace tabulon
