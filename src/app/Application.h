#pragma once
// What every start of the window program sets up on the application object.

class QApplication;

namespace tabulon {

// The C notation for numbers, the application's name and icon, and Qt's own texts (the file dialogs,
// the standard buttons) in Russian, as every other text of the program.
// Returns false when Qt's Russian translations are not installed.
bool setUpApplication(QApplication& app);

}  // namespace tabulon
