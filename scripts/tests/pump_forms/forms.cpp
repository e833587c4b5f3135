// Each line marked "listed" runs an event loop the device windows cannot see.
void Forms(QDialog* dialog, QDialog& other, QMenu* menu) {
    QCoreApplication::processEvents();                        // listed
    QEventLoop loop;                                          // listed
    dialog->exec();                                           // listed
    other.exec();                                             // listed
    menu->exec(QCursor::pos());                               // listed
    QDialog::exec();                                          // listed
    exec();                                                   // listed
    QInputDialog::getText(nullptr, "t", "l");                 // listed
    QFileDialog::getOpenFileName(nullptr);                    // listed
    QMessageBox::warning(nullptr, "t", "x");                  // listed
    QColorDialog::getColor();                                 // listed
    QFontDialog::getFont(nullptr);                            // listed
}

void Counted(QDialog* dialog) {
    const uikit::CModalRun run;
    dialog->exec();
}

int Main() {
    // exec(); in a comment, and "exec()" in a text, run nothing.
    const char* text = "QEventLoop processEvents() exec()";
    return QApplication::exec();
}
