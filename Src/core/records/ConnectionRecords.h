// How the program reaches one MySQL server: address and login, the local transports, SSL,
// an SSH tunnel, the stored-only HTTP tunnel and ODBC settings, and the proxy record that
// the upload and mail settings share. Plain values: copying copies every field.
#pragma once

#include <string>

struct TProxyServer {
    int ProxyType = 0;             // 0 HTTP, 1 SOCKS4, 2 SOCKS5, -1 none chosen
    int AuthenticationMethod = 0;  // toward an HTTP proxy: 0 LOGIN, 1 NTLM
    std::wstring Domain;
    std::wstring Host;
    int Port = 80;
    std::wstring Username;
    std::wstring Password;

    bool operator==(const TProxyServer&) const = default;
};

struct TSSLOptions {
    std::wstring CA;
    std::wstring Cipher;
    int UseAuthentication = 0;
    std::wstring ClientKey;
    std::wstring ClientCertificate;

    bool operator==(const TSSLOptions&) const = default;
};

struct TSSHOptions {
    std::wstring Host;
    std::wstring Username;
    int Port = 22;
    int AuthenticationMethod = 0;  // 0 password, 1 public key from PrivateKeyPath
    std::wstring PrivateKeyPath;
    std::wstring Password;
    std::wstring PassPhrase;
    int UseProxy = 0;
    TProxyServer ProxyServer;

    bool operator==(const TSSHOptions&) const = default;
};

struct THTTPOptions {
    std::wstring URL;
    std::wstring SSLClientCert;
    int UseProxy = 0;
    TProxyServer ProxyServer;
    int TimeOutSeconds = 0;
    int AlwayUseBase64 = 0;
    int HTTPHeader = 0;  // 0 form, 1 text/html, 2 text/plain, 3 text/xml, other: empty
    int UseCredentials = 0;
    int Port = 80;
    std::wstring Username;
    std::wstring Password;

    bool operator==(const THTTPOptions&) const = default;
};

struct TODBCOptions {
    std::wstring DSNName;
    std::wstring Username;
    std::wstring Password;

    bool operator==(const TODBCOptions&) const = default;
};

struct TConnection {
    int ID = -1;
    std::wstring Name;
    std::wstring Host = L"localhost";
    int Port = 3306;
    std::wstring Username = L"root";
    std::wstring Password;
    int UseCompression = 0;
    std::wstring Charset;  // a character-set name, or a dialog choice until NormalizeCharset
    std::wstring DatabaseName;
    int UseSharedMemory = 0;
    std::wstring SharedMemoryName;
    int UseNamedPIPE = 0;
    std::wstring NamedPIPEName;
    int UseSocketFile = 0;
    std::wstring SocketFilePath;
    int UseSSL = 0;
    TSSLOptions SSLOptions;
    int SSLVerifyServerCert = 0;
    int UseSSH = 0;
    TSSHOptions SSHOptions;
    int UseHTTP = 0;
    THTTPOptions HTTPOptions;
    int UseODBC = 0;
    TODBCOptions ODBCOptions;
    std::wstring Comment;

    // "Automatically detect" becomes empty and "Do not detect" two carriage returns (ASCII
    // case ignored, no trimming); any other value stays.
    void NormalizeCharset();

    bool operator==(const TConnection&) const = default;
};

// One saved connection: a whole connection followed by the number of its stored element.
struct TConnectionEntry : TConnection {
    int Order = 0;

    bool operator==(const TConnectionEntry&) const = default;
};
