#pragma once
#include <QString>

#include <memory>
#include <optional>

// The system's secret store (a keyring over the session bus), for the proxy password.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The stored secret, "" when none is stored; nullopt when no store can be used.
    virtual std::optional<QString> read(const QString& key) = 0;
    // False when no store can be used or it refused the secret.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual bool remove(const QString& key) = 0;

    // The keyring unless replaced.
    static SecretStore& instance();
    // Replaces the store (tests); nullptr returns to the keyring.
    static void setInstance(std::shared_ptr<SecretStore> store);
};

// The keyring through qtkeychain; each call waits a few seconds at most.
class KeychainStore : public SecretStore {
public:
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;
};

// No store at all: everything falls back to the settings file.
class NoSecretStore : public SecretStore {
public:
    std::optional<QString> read(const QString&) override { return std::nullopt; }
    bool write(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return false; }
};
