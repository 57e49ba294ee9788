/*
 * The settings store on QSettings in the native format: either the user scope under the program's
 * organisation and application names, or a given file, with fallbacks off. A value lives under an
 * escaped group plus its name, so a connection name holding slashes stays one group. Reads check
 * the stored type and return false for a value that is missing or of another type. Commit keeps
 * the file owner-only, both when it is first created and after each write.
 */
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include "documents/Preferences.h"

namespace quorbel {

namespace {

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// QSettings takes "/" and "\" in a key as group separators, so a connection name that holds
// them is escaped; "%" is escaped as well so that the escaping reads back unambiguously.
QString EscapedGroup(std::string_view group) {
    // Example: "a/b%c" becomes "a%2Fb%25c".
    QString out;
    for (QChar c : FromUtf8(group)) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

// Looks at three characters from each position. On a match it appends the one character and skips
// the two extra, so "a%2Fb%25c" becomes "a/b%c" again. A "%" near the end with no full code is
// copied as it is.
std::string UnescapedGroup(const QString& group) {
    QString out;
    for (qsizetype i = 0; i < group.size(); ++i) {
        QStringView code = QStringView(group).mid(i, 3);
        if (code == u"%25")
            out += u'%';
        else if (code == u"%2F")
            out += u'/';
        else if (code == u"%5C")
            out += u'\\';
        else {
            out += group[i];
            continue;
        }
        i += 2;
    }
    return out.toStdString();
}

QString Key(std::string_view group, std::string_view name) {
    // With no group the name is a top-level key; otherwise the key is "escapedgroup/name".
    if (group.empty()) return FromUtf8(name);
    return EscapedGroup(group) + u'/' + FromUtf8(name);
}

} // namespace

TQtSettingsStore::TQtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            FromUtf8(SettingsOrganisation),
                                            FromUtf8(SettingsApplication))) {
    // Only the user's own settings count, as with the registry key under the current user.
    settings_->setFallbacksEnabled(false);
}

TQtSettingsStore::TQtSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {
    settings_->setFallbacksEnabled(false);
}

TQtSettingsStore::~TQtSettingsStore() = default;

QString TQtSettingsStore::FileName() const {
    return settings_->fileName();
}

// True as soon as any key at all is stored.
bool TQtSettingsStore::KeyExists() {
    return !settings_->allKeys().isEmpty();
}

bool TQtSettingsStore::Writable() {
    return settings_->isWritable();
}

bool TQtSettingsStore::ReadInteger(std::string_view group, std::string_view name, int32_t& value) {
    QVariant v = settings_->value(Key(group, name));
    // A byte array never reads as an integer. Text that toInt cannot parse gives false and leaves
    // value unchanged.
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray) return false;
    bool ok = false;
    int n = v.toInt(&ok);
    if (ok) value = n;
    return ok;
}

bool TQtSettingsStore::ReadText(std::string_view group, std::string_view name, std::string& value) {
    QVariant v = settings_->value(Key(group, name));
    // Only a value whose type is QString reads as text.
    if (v.typeId() != QMetaType::QString) return false;
    value = v.toString().toStdString();
    return true;
}

bool TQtSettingsStore::ReadBinary(std::string_view group, std::string_view name,
                                  TStoreBytes& value) {
    QVariant v = settings_->value(Key(group, name));
    if (v.typeId() != QMetaType::QByteArray) return false;
    QByteArray b = v.toByteArray();
    value.assign(b.begin(), b.end());
    return true;
}

void TQtSettingsStore::WriteInteger(std::string_view group, std::string_view name, int32_t value) {
    settings_->setValue(Key(group, name), int(value));
}

void TQtSettingsStore::WriteText(std::string_view group, std::string_view name,
                                 std::string_view value) {
    settings_->setValue(Key(group, name), FromUtf8(value));
}

void TQtSettingsStore::WriteBinary(std::string_view group, std::string_view name,
                                   const TStoreBytes& value) {
    settings_->setValue(Key(group, name), QByteArray(reinterpret_cast<const char*>(value.data()),
                                                     qsizetype(value.size())));
}

std::vector<std::string> TQtSettingsStore::Groups() {
    std::vector<std::string> names;
    // Top-level groups only, with their escaping undone.
    for (const QString& g : settings_->childGroups())
        names.push_back(UnescapedGroup(g));
    return names;
}

void TQtSettingsStore::DeleteGroup(std::string_view group) {
    // An empty name would be the program key itself.
    if (group.empty()) return;
    settings_->remove(EscapedGroup(group));
}

// Clearing and syncing must succeed first. A file that does not exist afterwards counts as
// deleted.
bool TQtSettingsStore::DeleteAll() {
    settings_->clear();
    settings_->sync();
    if (settings_->status() != QSettings::NoError) return false;
    QString file = settings_->fileName();
    return !QFile::exists(file) || QFile::remove(file);
}

bool TQtSettingsStore::Commit() {
    // The settings can hold scrambled database logins: the file is the user's alone, from
    // its first byte on (a rewrite keeps the permissions of the file it replaces).
    const QString file = settings_->fileName();
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // Creates the file empty and owner-only before QSettings first writes it. If the folder cannot
    // be made, no file is created here and sync alone decides.
    if (!QFile::exists(file) && QDir().mkpath(QFileInfo(file).absolutePath())) {
        QFile first(file);
        if (first.open(QIODevice::WriteOnly, OwnerOnly)) first.close();
    }
    settings_->sync();
    // Set again after sync, which covers a file that existed with other permissions.
    if (QFile::exists(file)) QFile::setPermissions(file, OwnerOnly);
    // The result reflects only the sync status, not the permission calls.
    return settings_->status() == QSettings::NoError;
}

} // namespace quorbel
