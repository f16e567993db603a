#!/usr/bin/env python3
"""Prints a servers.json that keeps the program on this machine: every server
role on 127.0.0.1 at a port where nothing listens (it was free a moment ago),
so a request fails at once instead of waiting on a name look-up. The web sites
keep their names (they tell the program's own links). A JSON object given as
the argument (the roles a test serves itself) is laid over it.

    unreachable_servers.py ['{"downloadService": {...}}']
"""
import json
import socket
import sys

ROLES = ("accountService", "downloadService", "apiHost", "adServer", "productWebHost", "trackerEndpoint",
         "helpDesk")


def unused_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def merged(base, over):
    for key, value in over.items():
        if isinstance(value, dict) and isinstance(base.get(key), dict):
            merged(base[key], value)
        else:
            base[key] = value
    return base


port = unused_port()
where = {"host": "127.0.0.1", "testHost": "127.0.0.1", "scheme": "http", "port": port, "testPort": port,
         "siteScheme": "http", "sitePort": port}
servers = {role: dict(where) for role in ROLES}
if len(sys.argv) > 1:
    merged(servers, json.loads(sys.argv[1]))
print(json.dumps(servers))
