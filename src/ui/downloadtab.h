#pragma once

#include <QFrame>

class EditorBinding;
class MainButtons;
class ResultPanel;
class QLabel;
class QLineEdit;
class QProgressBar;

// The "Download Data" tab ("Frame2"): the block with "-" and "+", "Folder"
// and the folder chosen, the export file and memory address being read, the
// progress, "Ok", and under it the result panel.
class DownloadTab : public QFrame
{
    Q_OBJECT
public:
    DownloadTab(EditorBinding &editor, MainButtons &buttons, ResultPanel &result, QWidget *parent);

    QLabel *folderLabel() const { return m_folderLabel; }
    QLineEdit *exportFileShown() const { return m_exportFileShown; }
    QLineEdit *addressShown() const { return m_addressShown; }
    QProgressBar *progress() const { return m_progress; }

private:
    QLabel *m_folderLabel = nullptr;
    QLineEdit *m_exportFileShown = nullptr; // the export file a download writes
    QLineEdit *m_addressShown = nullptr;    // the memory address being read
    QProgressBar *m_progress = nullptr;
};
