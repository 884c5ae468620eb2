"""Options of the manifests' checks: the folder scripts/write-manifests
wrote and the zips they are for.

    pytest tests/manifests --manifests FOLDER --zip X86_ZIP --zip AMD64_ZIP
"""

import os

import pytest


def pytest_addoption(parser):
    group = parser.getgroup("manifests", "the manifests under test")
    group.addoption("--manifests", metavar="FOLDER", required=True,
                    help="the folder scripts/write-manifests wrote")
    group.addoption("--zip", metavar="ZIP", action="append", required=True,
                    help="a zip the manifests are for (once for each)")


def pytest_configure(config):
    for path in config.option.zip:
        if not os.path.isfile(path):
            raise pytest.UsageError("no file at %s" % path)
    if not os.path.isdir(config.option.manifests):
        raise pytest.UsageError("no folder at %s" % config.option.manifests)
