/*
 * Starts real sshd and nginx processes on loopback so that upload tests talk to real SFTP and
 * WebDAV servers. Each server object gets a temporary folder, writes its configuration and keys
 * there, takes a port from FreeLoopbackPort and then calls Start, which waits until the port
 * accepts connections. When a program is missing or does not come up, Problem holds the reason and
 * Running is false, which lets the caller skip the test. The base destructor stops the process
 * before the folder it serves is removed.
 */
#pragma once
// SFTP (OpenSSH's sshd) and WebDAV (nginx) servers on loopback, started by a test in a folder of
// its own: their configuration, keys and the folder they serve. Each runs as the user running the
// test (as root too, as in CI), on a free port, and is stopped when the object goes.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

// Listening on port 0 lets the system choose a free port; the probe is closed when it goes out of
// scope, which frees the port for the server to bind.
inline quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Makes up to 100 tries, each a connect of up to 100 ms followed by a 50 ms pause, so it gives up
// after about 15 s. It returns true as soon as one connection is accepted.
inline bool WaitForPort(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Returns only the standard output, waiting up to 30 s; if the tool fails or times out, the caller
// gets whatever it printed, which may be empty.
inline QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A server process and the folder it serves (Root).
class TLoopbackServer {
public:
    // Asks the process to end, kills it if it is still there after 5 s, then waits again so that
    // it is reaped before the object goes.
    virtual ~TLoopbackServer()
    {
        if (Server.state() != QProcess::NotRunning) {
            Server.terminate();
            if (!Server.waitForFinished(5000))
                Server.kill();
            Server.waitForFinished(5000);
        }
    }
    // A process that is still starting, or that has ended, counts as not running.
    bool Running() const { return Server.state() == QProcess::Running; }
    QString Problem; // why it did not start; empty when it runs
    QString Root;
    quint16 Port = 0;

protected:
    // Port must be set before this call because WaitForPort polls it. The server's stderr is
    // forwarded so its errors show in the test output.
    bool Start(const QString &program, const QStringList &arguments)
    {
        Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Server.start(program, arguments);
        if (!Server.waitForStarted(5000) || !WaitForPort(Port)) {
            Problem = QStringLiteral("%1 did not start on port %2").arg(program).arg(Port);
            return false;
        }
        return true;
    }
    // Holds the configuration, keys, logs and served folder; it is deleted when the object is
    // destroyed, after the destructor body has stopped the server.
    QTemporaryDir Dir;
    QProcess Server;
};

class TSftpServer : public TLoopbackServer {
public:
    // `home` is the client's home folder: its key goes to ~/.ssh/id_ed25519; with `knowHost` the
    // server's key goes to its ~/.ssh/known_hosts.
    TSftpServer(const QString &home, bool knowHost)
    {
        const QString sshd = QStringLiteral("/usr/sbin/sshd");
        if (!QFile::exists(sshd)) {
            Problem = QStringLiteral("sshd is not installed (Debian package openssh-server)");
            return;
        }
        const QString dir = Dir.path();
        Root = dir + QStringLiteral("/www");
        QDir().mkpath(Root);
        QDir().mkpath(home + QStringLiteral("/.ssh"));
        // A fresh host key is made for every server, while the client key is made only if the home
        // folder lacks one, so servers that share a home also share the client key.
        RunTool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"});
        if (!QFile::exists(home + "/.ssh/id_ed25519"))
            RunTool(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", home + "/.ssh/id_ed25519"});
        // The client's public key is the only key the server accepts for sign-in.
        QFile::copy(home + "/.ssh/id_ed25519.pub", dir + "/authorized_keys");
        Port = FreeLoopbackPort();
        HostKeyLine = QStringLiteral("[127.0.0.1]:%1 ").arg(Port) + QString::fromUtf8(ReadTestFile(dir + "/host_key.pub")).section(' ', 0, 1);
        // ssh-keygen -l prints "bits SHA256:... comment (type)", and section 1 is the SHA256
        // fingerprint.
        HostFingerprint = RunTool(QStringLiteral("ssh-keygen"), {"-l", "-E", "sha256", "-f", dir + "/host_key.pub"}).section(' ', 1, 1);
        if (knowHost)
            WriteTestFile(home + "/.ssh/known_hosts", HostKeyLine.toUtf8() + '\n');
        // StrictModes no stops sshd from rejecting key files because of their ownership or
        // permissions in the temporary folder; prohibit-password lets a root test runner sign in
        // with the key only; internal-sftp serves SFTP without an external helper program.
        WriteTestFile(dir + "/sshd_config", QStringLiteral(
            "Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\nPidFile %2/sshd.pid\n"
            "AuthorizedKeysFile %2/authorized_keys\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
            "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\nSubsystem sftp internal-sftp\n"
            "LogLevel ERROR\n").arg(Port).arg(dir).toUtf8());
        if (geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd")); // its privilege separation folder
        // -D keeps sshd in the foreground as the process QProcess watches, and -E sends its log to
        // a file in the folder.
        Start(sshd, {"-D", "-E", dir + "/sshd.log", "-f", dir + "/sshd_config"});
    }

    QString Url() const
    {
        // Falls back to "root" when no passwd entry exists; Root is absolute, so it follows the
        // port directly as the URL path.
        const passwd *user = getpwuid(geteuid()); // the server signs in whoever runs the test
        return QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(QString::fromLocal8Bit(user ? user->pw_name : "root"), QString::number(Port), Root);
    }

    // Ends the connections the server serves now (its children), as a network drop would.
    void DropConnections()
    {
        // The connections are children of this process. The parent PID is the field after the
        // state in /proc/PID/stat, so the code finds the last ')' (the command name may hold
        // spaces or parentheses) and skips ") S ": in "1234 (sshd) S 1000 ..." the parent is 1000.
        const qint64 master = Server.processId();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const QByteArray stat = ReadTestFile(QStringLiteral("/proc/%1/stat").arg(entry));
            const qsizetype close = stat.lastIndexOf(')');
            if (close > 0 && stat.mid(close + 4).split(' ').value(0).toLongLong() == master)
                ::kill(pid_t(entry.toLongLong()), SIGKILL);
        }
    }

    QString HostKeyLine, HostFingerprint;
};

class TWebDavServer : public TLoopbackServer {
public:
    TWebDavServer(const QString &user, const QString &password)
    {
        const QString nginx = QStringLiteral("/usr/sbin/nginx");
        const QString module = QStringLiteral("/usr/lib/nginx/modules/ngx_http_dav_ext_module.so");
        if (!QFile::exists(nginx) || !QFile::exists(module)) {
            Problem = QStringLiteral("nginx with its WebDAV module is not installed (Debian packages nginx-light, "
                                     "libnginx-mod-http-dav-ext)");
            return;
        }
        const QString dir = Dir.path();
        Root = dir + QStringLiteral("/www");
        QDir().mkpath(Root);
        Port = FreeLoopbackPort();
        // The {PLAIN} prefix marks the password as plain text for the auth_basic user file.
        WriteTestFile(dir + "/users", (user + ":{PLAIN}" + password + "\n").toUtf8());
        // arg(dir, module) fills %1 and %2 in one step, then arg(Port) fills %3. master_process
        // and daemon are off so QProcess owns a single foreground process; the temp paths keep all
        // of nginx's files in the folder; client_max_body_size 0 lifts the size limit; and
        // create_full_put_path lets a PUT make missing parent folders.
        WriteTestFile(dir + "/nginx.conf", QStringLiteral(
            "load_module %2;\nmaster_process off;\ndaemon off;\nerror_log %1/error.log;\npid %1/nginx.pid;\n"
            "events { worker_connections 64; }\n"
            "http {\n client_body_temp_path %1/body; proxy_temp_path %1/proxy; fastcgi_temp_path %1/fcgi;\n"
            " uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi; access_log off;\n"
            " server {\n  listen 127.0.0.1:%3;\n  root %1/www;\n  client_max_body_size 0;\n"
            "  location / {\n   dav_methods PUT DELETE MKCOL COPY MOVE;\n   dav_ext_methods PROPFIND OPTIONS;\n"
            "   create_full_put_path on;\n   dav_access user:rw group:r all:r;\n"
            "   auth_basic gallery;\n   auth_basic_user_file %1/users;\n  }\n }\n}\n")
            .arg(dir, module).arg(Port).toUtf8());
        // -e sets the error log before the configuration is read, and -p makes the folder the
        // prefix for relative paths.
        Start(nginx, {"-e", dir + "/error.log", "-p", dir, "-c", dir + "/nginx.conf"});
    }

    // The URL carries the user but not the password, and it serves Root's gallery subfolder, which
    // the caller has to add to Root.
    QString Url(const QString &user) const { return QStringLiteral("http://%1@127.0.0.1:%2/gallery").arg(user).arg(Port); }
};
