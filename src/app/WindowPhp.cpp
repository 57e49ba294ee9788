// PHP script pages in the main window: functions of PHP pages called by formulas through the
// PHP gateway, File › Import Module › PHP Script, and the page menu's Save and Save As of PHP
// pages. The PHP folder comes and goes with PHPPATH.
//
// The gateway is a child of the window: it outlives the calculation, and when the window goes
// it stops the server it started and deletes the scripts it wrote.

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "app/MainWindow.h"
#include "app/WindowFeatures.h"
#include "app/boxes/MessageBoxes.h"
#include "app/pages/Editors.h"
#include "app/pages/PageListControl.h"
#include "platform/PhpServer.h"
#include "window/DialogFrame.h"

namespace quorbel {

namespace {

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString PhpFolder(TMainWindow& w) {
    return Q(w.Preferences().Text(TPrefId::PHPPATH));
}

void SetPhpFolder(TMainWindow& w, const QString& file) {
    w.Preferences().SetText(TPrefId::PHPPATH, QFileInfo(file).absolutePath().toStdString());
}

bool WritePhpFile(TMainWindow& w, TPage& page, const QString& path) {
    TQBEditor* editor = w.PageList()->Editor(&page);
    if (!editor) return false;
    QString error;
    if (!editor->SavePlainFile(path, &error)) {
        w.Messages().ShowMessage(error, mbOk | mbModal);
        return false;
    }
    editor->setModified(false);
    return true;
}

// A PHP file as a new page named after it; false when cancelled, refused or unreadable.
bool ImportScript(TMainWindow& w) {
    TPageListControl& pages = *w.PageList();
    if (!pages.AskOpenFileName) return false;
    const QString chosen = pages.AskOpenFileName(PhpFolder(w), Q(PhpOpenFilter));
    if (chosen.isEmpty()) return false;
    const QString name = QFileInfo(chosen).completeBaseName();
    if (pages.Pages().NameInUse(name.toStdString())) {
        if (pages.ShowMessage) pages.ShowMessage(Q(PhpScriptOpenMessage(name.toStdString())), {});
        return false;
    }
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly)) {
        if (pages.ShowMessage) pages.ShowMessage(in.errorString(), {});
        return false;
    }
    const QByteArray bytes = in.readAll();
    TPage* page = pages.CreatePage(name, PageKind::Php);
    if (!page) return false;
    if (TQBEditor* editor = pages.Editor(page)) {
        editor->SetText(std::string_view(bytes.constData(), size_t(bytes.size())));
        editor->setModified(false);
    }
    SetPhpFolder(w, chosen);
    return true;
}

bool SaveScriptAs(TMainWindow& w, TPage& page) {
    TPageListControl& pages = *w.PageList();
    if (!pages.AskPhpSaveFileName) return false;
    QString chosen = pages.AskPhpSaveFileName(PhpFolder(w), Q(page.Name));
    if (chosen.isEmpty()) return false;
    chosen = Q(WithPhpExtension(chosen.toStdString()));
    const std::string name = PhpPageNameOf(chosen.toStdString());
    if (name != page.Name) {
        const TPageNameCheck check = pages.Pages().CheckName(name);
        if (check == TPageNameCheck::InUse || check == TPageNameCheck::Reserved) {
            w.Messages().ShowMessage(Q(PhpNotSavedMessage(name)), mbOk | mbModal);
            return false;
        }
        // The page is called by this name: it has to be one formulas can write.
        if (check != TPageNameCheck::Ok) {
            w.Messages().ShowMessage(Q(RenameMessage(TRenameResult::NotIdentifier, name)),
                                     mbOk | mbModal);
            return false;
        }
    }
    // Written first: a file that cannot be written leaves the page as it was.
    if (!WritePhpFile(w, page, chosen)) return false;
    if (name != page.Name) {
        pages.RenamePageTo(page, Q(name));
        w.Page().Modified = true;
    }
    page.FullName = name;
    SetPhpFolder(w, chosen);
    return true;
}

bool SaveScript(TMainWindow& w, TPage& page) {
    std::string path;
    // Without a PHP folder there is no place to write to yet: the user picks one.
    if (PhpFolder(w).isEmpty() ||
        !PhpFilePath(w.Preferences().Text(TPrefId::PHPPATH), page.FullName, path))
        return SaveScriptAs(w, page);
    return WritePhpFile(w, page, Q(path));
}

} // namespace

void WirePhp(TMainWindow& w) {
    auto* gateway = new TPhpGateway(w.SettingsStore(), &w);
    gateway->setObjectName(QStringLiteral("PhpGateway"));
    gateway->Message = [&w](const std::string& text) {
        w.Messages().ShowMessage(Q(text), mbOk | mbModal);
    };
    w.Session().SetPhpGateway(gateway);

    TPageListControl& pages = *w.PageList();
    pages.AskPhpSaveFileName = [&w](const QString& folder, const QString& name) {
        QFileDialog dialog(&w, QString(), folder, Q(PhpSaveFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    pages.SavePhpPage = [&w](TPage& page) { return SaveScript(w, page); };
    pages.SavePhpPageAs = [&w](TPage& page) { return SaveScriptAs(w, page); };
    w.Handle(TCommandId::FileImportScript, [&w] {
        // A page that comes in is a change of the worksheet, which holds the pages.
        if (ImportScript(w)) w.Page().Modified = true;
    });
    w.EnableFeature(TFeature::Modules);
}

} // namespace quorbel
