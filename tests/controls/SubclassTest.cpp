/*
 * Tests MSubclass, which hooks a QObject so that attached event types reach ISubclass clients
 * first. Whether and when the object's own handling then runs depends on the answer of the client
 * run last. Clients run newest first, each dispatch sets CurrentMessage, and a hook is removed
 * when its last client detaches or the target is destroyed. GSubclass attaches and detaches
 * through an instance, and attach errors come as RuntimeError numbers.
 */
#include "controls/GSubclass.h"
#include "controls/MSubclass.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

#include "ErrorOf.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <memory>

namespace {

const int kMsg = QEvent::User + 7;
const int kOther = QEvent::User + 8;

// The hooked object: its own handling writes "target" into the log.
struct Target : QObject {
    // The log is shared with the clients, so one list records the full order of calls.
    QStringList* log;
    explicit Target(QStringList* l) : log(l) {}
    bool event(QEvent* e) override
    {
        if (int(e->type()) == kMsg || int(e->type()) == kOther)
            *log << QStringLiteral("target");
        return QObject::event(e);
    }
};

struct Client : ISubclass {
    QString name;
    QStringList* log;
    long response;
    std::function<void()> during;
    Client(QString n, QStringList* l, long r) : name(std::move(n)), log(l), response(r) {}
    long MsgResponse() const override { return response; }
    long WindowProc(QObject*, QEvent* e) override
    {
        *log << name + QStringLiteral(":") + QString::number(MSubclass::CurrentMessage() == int(e->type()));
        if (during)
            during();
        return 0;
    }
};

void send(QObject* o, int type = kMsg)
{
    // sendEvent delivers synchronously, so the log is complete when send returns.
    QEvent e{QEvent::Type(type)};
    QCoreApplication::sendEvent(o, &e);
}

}

TEST(Subclass, DispatchOrderAndResponses)
{
    struct Case { const char* name; long first; long second; QStringList expected; };
    // "first" is attached first, so it runs last.
    const Case cases[] = {
        {"1 runs the target after the clients", 1, 1, {"B:1", "A:1", "target"}},
        {"0 from the last client suppresses the target", 0, 1, {"B:1", "A:1"}},
        {"only the last client's answer counts", 1, 0, {"B:1", "A:1", "target"}},
        {"2 runs the target before the first-attached client", 2, 1, {"B:1", "target", "A:1"}},
    };
    // Only the first-attached client's MsgResponse counts, since it runs last. 0 drops the
    // target's handling, 1 runs it after all clients, and 2 runs it just before that last client.
    for (const Case& c : cases) {
        QStringList log;
        Target target(&log);
        Client a("A", &log, c.first);
        Client b("B", &log, c.second);
        MSubclass::AttachMessage(&a, &target, kMsg);
        MSubclass::AttachMessage(&b, &target, kMsg);
        send(&target);
        EXPECT_EQ(log, c.expected) << c.name;
        log.clear();
        // kOther was never attached, so it bypasses the clients entirely.
        send(&target, kOther); // not hooked: untouched
        EXPECT_EQ(log, QStringList({"target"})) << c.name;
    }
}

TEST(Subclass, AttachErrors)
{
    QStringList log;
    Target target(&log);
    Client a("A", &log, 1);
    MSubclass::AttachMessage(&a, &target, kMsg);
    QString source;
    // Attaching the same client to the same message twice is refused, with source
    // "envprint.WindowProc". A null target is refused with 13083, and an object living in another
    // thread with 13084, which also leaves that object unhooked.
    EXPECT_EQ(errorOf([&] { MSubclass::AttachMessage(&a, &target, kMsg); }, &source),
              RuntimeError::kObjectError + 13082);
    EXPECT_EQ(source, QStringLiteral("envprint.WindowProc"));
    EXPECT_EQ(errorOf([&] { MSubclass::AttachMessage(&a, nullptr, kMsg); }), RuntimeError::kObjectError + 13083);

    QThread thread;
    QObject elsewhere;
    elsewhere.moveToThread(&thread);
    EXPECT_EQ(errorOf([&] { MSubclass::AttachMessage(&a, &elsewhere, kMsg); }),
              RuntimeError::kObjectError + 13084);
    EXPECT_FALSE(MSubclass::IsHooked(&elsewhere));

    // The refused second attachment left the first one working once.
    send(&target);
    EXPECT_EQ(log, QStringList({"A:1", "target"}));
}

TEST(Subclass, DetachingUnhooksAfterTheLastClient)
{
    QStringList log;
    Target target(&log);
    Client a("A", &log, 0);
    Client b("B", &log, 0);
    Client stranger("S", &log, 0);
    GSubclass hooks;
    hooks.AttachMessage(&a, &target, kMsg);
    hooks.AttachMessage(&b, &target, kOther);
    // Detaching a client that is not attached, or detaching one from a message it never attached,
    // is ignored.
    hooks.DetachMessage(&stranger, &target, kMsg); // not attached: nothing changes
    hooks.DetachMessage(&a, &target, kOther);
    send(&target);
    EXPECT_EQ(log, QStringList({"A:1"}));

    hooks.DetachMessage(&a, &target, kMsg);
    // The target stays hooked while any client remains for any message and is unhooked when the
    // last one leaves. After that, both types reach the target directly.
    EXPECT_TRUE(MSubclass::IsHooked(&target));
    hooks.DetachMessage(&b, &target, kOther);
    EXPECT_FALSE(MSubclass::IsHooked(&target));
    log.clear();
    send(&target);
    send(&target, kOther);
    EXPECT_EQ(log, QStringList({"target", "target"}));
}

TEST(Subclass, ClientsThatGoAwayCannotBeCalled)
{
    QStringList log;
    Target target(&log);
    auto a = std::make_unique<Client>("A", &log, 1);
    auto b = std::make_unique<Client>("B", &log, 1);
    MSubclass::AttachMessage(a.get(), &target, kMsg);
    MSubclass::AttachMessage(b.get(), &target, kMsg);
    // A client destroyed while attached is dropped from dispatch instead of being called.
    a.reset(); // destroyed while attached
    send(&target);
    EXPECT_EQ(log, QStringList({"B:1", "target"}));

    // A client that detaches the next one during dispatch: the next one is skipped.
    Client c("C", &log, 1);
    MSubclass::AttachMessage(&c, &target, kMsg); // order now C, B
    // C runs first and destroys B mid-dispatch, so B is skipped, and C's answer of 1 still lets
    // the target run.
    c.during = [&] { b.reset(); };
    log.clear();
    send(&target);
    EXPECT_EQ(log, QStringList({"C:1", "target"}));
    MSubclass::DetachMessage(&c, &target, kMsg);
    // Destroying B removed its attachment, so detaching C leaves nothing hooked.
    EXPECT_FALSE(MSubclass::IsHooked(&target));
}

TEST(Subclass, DestroyMessageReachesClientsAndUnhooks)
{
    QStringList log;
    auto target = std::make_unique<Target>(&log);
    QObject* raw = target.get();
    Client a("A", &log, 1);
    MSubclass::AttachMessage(&a, raw, int(MSubclass::DestroyMessage()));
    MSubclass::AttachMessage(&a, raw, kMsg);
    // Destruction sends DestroyMessage to the clients, so A logs once. The target's own handler
    // ignores that type, and the hook is gone afterwards.
    target.reset();
    EXPECT_EQ(log, QStringList({"A:1"}));
    EXPECT_FALSE(MSubclass::IsHooked(raw));
}

TEST(Subclass, OldWindowProcFromInsideAClient)
{
    QStringList log;
    Target target(&log);
    Client a("A", &log, 0);
    a.during = [&] {
        QEvent e{QEvent::Type(kMsg)};
        // From inside a client, CallOldWindowProc runs the target's own handling, which adds the
        // "target" entry, and returns 1. On an object that was never hooked it returns 0.
        EXPECT_EQ(MSubclass::CallOldWindowProc(&target, &e), 1);
    };
    MSubclass::AttachMessage(&a, &target, kMsg);
    send(&target);
    EXPECT_EQ(log, QStringList({"A:1", "target"}));
    QObject plain;
    QEvent e{QEvent::Type(kMsg)};
    EXPECT_EQ(MSubclass::CallOldWindowProc(&plain, &e), 0);
}

TEST(Subclass, AClientThatThrowsDoesNotBreakTheDispatch)
{
    QStringList log;
    auto target = std::make_unique<Target>(&log);
    Client a("A", &log, 1);
    Client b("B", &log, 1);
    // B raises a RuntimeError on every call, yet sendEvent does not throw. A and the target still
    // run for the normal message, and B is still called during destruction.
    b.during = [] { RuntimeError::raise(5, QString()); };
    MSubclass::AttachMessage(&a, target.get(), kMsg);
    MSubclass::AttachMessage(&b, target.get(), kMsg);
    MSubclass::AttachMessage(&b, target.get(), int(MSubclass::DestroyMessage()));
    EXPECT_NO_THROW(send(target.get()));
    EXPECT_EQ(log, QStringList({"B:1", "A:1", "target"}));
    log.clear();
    EXPECT_NO_THROW(target.reset());
    EXPECT_EQ(log, QStringList({"B:1"}));
}

TEST(Subclass, TheAnswerAfterTheClientsIsForTheirMessage)
{
    // A client that answers per message and, while handling one, causes another.
    struct PerMessage : Client {
        using Client::Client;
        long MsgResponse() const override { return MSubclass::CurrentMessage() == kMsg ? 1 : 0; }
    };
    QStringList log;
    Target target(&log);
    PerMessage a("A", &log, 0);
    a.during = [&] {
        if (MSubclass::CurrentMessage() == kMsg)
            send(&target, kOther);
    };
    MSubclass::AttachMessage(&a, &target, kMsg);
    MSubclass::AttachMessage(&a, &target, kOther);
    // The nested kOther is answered 0 and consumed, while the outer kMsg's answer of 1 lets the
    // target run. Afterwards CurrentMessage reports the outer kMsg, not the nested kOther.
    send(&target);
    EXPECT_EQ(log, QStringList({"A:1", "A:1", "target"})); // kOther consumed, kMsg reaches the target
    EXPECT_EQ(MSubclass::CurrentMessage(), kMsg);
}
