// GLib's headers before Qt's: they use "signals" as a name, which Qt defines as a keyword.
#include <libsecret/secret.h>

#include "upload/UploadSecrets.h"

namespace {

const SecretSchema *PasswordSchema()
{
    // The static schema lives for the whole process, so the returned pointer stays valid. It files
    // a password under the string attributes server and user; the null-named entry ends the
    // attribute list, and the trailing zeros fill the reserved fields.
    static const SecretSchema schema = {
        "org.lumivue.Upload",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

} // namespace

// Without a session bus there is no secret store; asking would only wait for a time-out.
bool UploadSecretStoreRuns()
{
    return qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

std::optional<QString> StoredUploadPassword(const TUploadTarget &target)
{
    if (!UploadSecretStoreRuns())
        return std::nullopt;
    GError *error = nullptr;
    // The attribute list ends with nullptr; a lookup error is discarded and treated like no stored
    // password.
    gchar *password = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "server",
                                                  target.Server().toUtf8().constData(), "user",
                                                  target.User().toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!password)
        return std::nullopt;
    const QString text = QString::fromUtf8(password);
    // The password is copied into the QString first; secret_password_free clears the returned
    // memory before freeing it.
    secret_password_free(password);
    return text;
}

bool StoreUploadPassword(const TUploadTarget &target, const QString &password)
{
    if (!UploadSecretStoreRuns())
        return false;
    GError *error = nullptr;
    const QString label = QStringLiteral("Lumivue upload to %1@%2").arg(target.User(), target.Server());
    // The password goes into the default collection, and the label is what the store shows.
    // Storing again for the same server and user replaces the earlier password.
    const bool stored = secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                                   password.toUtf8().constData(), nullptr, &error, "server",
                                                   target.Server().toUtf8().constData(), "user",
                                                   target.User().toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
    return stored;
}

void ForgetUploadPassword(const TUploadTarget &target)
{
    if (!UploadSecretStoreRuns())
        return;
    GError *error = nullptr;
    // The error is dropped, so a password that was never kept is not a failure.
    secret_password_clear_sync(PasswordSchema(), nullptr, &error, "server", target.Server().toUtf8().constData(), "user",
                               target.User().toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
}
