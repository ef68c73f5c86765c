"""Socket helpers shared by the Python test peers."""


def read_exact(sock, n):
    """Exactly n bytes from the socket; ConnectionError when it closes first."""
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("short read")
        data += chunk
    return data
