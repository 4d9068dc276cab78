#include "session.h"

#include "core/operator.h"
#include "port.h"
#include "ticker.h"

#include <QCoreApplication>
#include <QEventLoop>

SerialSession::SerialSession(Port &port, Ticker &ticker, Operator &op)
    : m_port(port), m_ticker(ticker), m_op(op)
{
}

void SerialSession::processEvents()
{
    QCoreApplication::processEvents();
}

void SerialSession::begin(int portNumber)
{
    showBusy();
    openPort(portNumber);
}

void SerialSession::openPort(int portNumber)
{
    m_port.setPortNumber(portNumber);
    if (!m_aborted)
        m_port.open();
}

void SerialSession::closePort()
{
    m_port.close();
}

void SerialSession::showBusy()
{
    m_op.setBusy(true);
    processEvents();
}

void SerialSession::hideBusy()
{
    m_op.setBusy(false);
}

void SerialSession::end()
{
    closePort();
    hideBusy();
    processEvents();
}

void SerialSession::notConnected()
{
    if (!m_aborted)
        m_op.alert(text::notConnected);
    end();
}

SerialSession::Outcome SerialSession::waitFor(const std::function<bool()> &done, int silence)
{
    if (m_aborted)
        return Outcome::Aborted;
    qint64 seen = m_port.bytesAvailable();
    int quiet = 0;
    while (!done()) {
        QEventLoop loop;
        bool woke = false;
        auto wake = [&] { woke = true; loop.quit(); };
        const auto onTick = QObject::connect(&m_ticker, &Ticker::ticked, &loop, [&] {
            ++quiet;
            wake();
        });
        const auto onData = QObject::connect(&m_port, &Port::arrived, &loop, wake);
        loop.exec();
        QObject::disconnect(onTick);
        QObject::disconnect(onData);
        if (!woke) {
            // The event loop was told to quit: the program is closing.
            m_aborted = true;
            m_port.close();
            return Outcome::Aborted;
        }
        const qint64 now = m_port.bytesAvailable();
        if (now != seen) {
            seen = now;
            quiet = 0;
        }
        if (silence > 0 && quiet >= silence && !done())
            return Outcome::Silent;
    }
    return Outcome::Done;
}

SerialSession::Wake SerialSession::wakeUp()
{
    m_lastReply.clear();
    sendRaw(QByteArrayLiteral("}"));
    m_ticker.reset();
    m_ticker.enable();
    processEvents();
    const Outcome outcome = waitFor(
        [this] { return m_ticker.count() > wakeLimit || m_port.bytesAvailable() > 0; }, 0);
    if (outcome == Outcome::Aborted || m_port.bytesAvailable() == 0) {
        notConnected();
        return Wake::NotConnected;
    }
    m_lastReply = m_port.readAll();
    return m_lastReply == "!" ? Wake::Ready : Wake::NotReady;
}

SerialSession::Wake SerialSession::untimedWakeUp()
{
    m_lastReply.clear();
    sendRaw(QByteArrayLiteral("}"));
    m_ticker.reset();
    m_ticker.enable();
    processEvents();
    if (waitFor([this] { return m_port.bytesAvailable() >= 1; }, silenceLimit) != Outcome::Done) {
        notConnected();
        return Wake::NotConnected;
    }
    m_lastReply = m_port.readAll();
    return m_lastReply == "!" ? Wake::Ready : Wake::NotReady;
}

void SerialSession::send(const QByteArray &command)
{
    sendRaw(command + '\r');
}

void SerialSession::sendRaw(const QByteArray &bytes)
{
    if (!m_aborted)
        m_port.write(bytes);
}

void SerialSession::pause(int n)
{
    m_ticker.reset();
    m_ticker.enable();
    processEvents();
    waitFor([this, n] { return m_ticker.count() >= n; }, 0);
}

bool SerialSession::sendIfReady(Wake wake, const QByteArray &command, int ticks)
{
    if (wake != Wake::Ready)
        return false;
    send(command);
    pause(ticks);
    return true;
}

void SerialSession::pauseAbove(int n)
{
    m_ticker.reset();
    m_ticker.enable();
    processEvents();
    waitFor([this, n] { return m_ticker.count() > n; }, 0);
}

std::optional<QByteArray> SerialSession::byteWait(int n)
{
    m_ticker.reset();
    m_ticker.enable();
    processEvents();
    if (waitFor([this, n] { return m_port.bytesAvailable() >= n; }, silenceLimit) != Outcome::Done) {
        notConnected();
        return std::nullopt;
    }
    return m_port.readAll();
}
