"""Options of the release's checks: the folders whose packages
scripts/write-manifests lays out, and the release it lays out from them,
at a location of the tests' own.

    pytest tests/manifests --debian DEBIAN_FOLDER --build RELEASE_BUILD...
"""

import os
import subprocess
import sys

import pytest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
WRITE_MANIFESTS = os.path.join(SOURCE, "scripts", "write-manifests")
# Where the tests publish: a location no release is at.
LOCATION = "https://example.org/tolvex-tests/releases"
HOMEPAGE = "https://example.org/tolvex-tests"


def pytest_addoption(parser):
    group = parser.getgroup("manifests", "the release under test")
    group.addoption("--debian", metavar="FOLDER", required=True,
                    help="the folder scripts/build-debian wrote")
    group.addoption("--build", metavar="FOLDER", action="append",
                    required=True,
                    help="a release build folder, after cpack (once for each)")


def pytest_configure(config):
    for path in [config.option.debian] + config.option.build:
        if not os.path.isdir(path):
            raise pytest.UsageError("no folder at %s" % path)


def write_manifests(pytestconfig, folder, *options):
    """Runs scripts/write-manifests with `options` before its folders;
    returns the finished process."""
    return subprocess.run(
        [sys.executable, WRITE_MANIFESTS, *options, str(folder),
         pytestconfig.option.debian, *pytestconfig.option.build],
        capture_output=True, text=True, check=False)


@pytest.fixture(scope="session")
def release(pytestconfig, tmp_path_factory):
    """The folder scripts/write-manifests laid out at the tests' location."""
    folder = tmp_path_factory.mktemp("release")
    done = write_manifests(pytestconfig, folder, "--location", LOCATION,
                           "--homepage", HOMEPAGE)
    assert done.returncode == 0, done.stderr
    return folder
