"""What winget's manifest schemas, version 1.10.0 (the version, installer
and defaultLocale schemas of the winget-cli repository), ask of each field
these manifests carry, restated as JSON schemas (draft 7). Every other
field is refused here, so that a field written wrong is not passed over.
"""

IDENTIFIER = {"type": "string", "maxLength": 128,
              "pattern": r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}'
                         r'(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$'}
VERSION = {"type": "string", "maxLength": 128,
           "pattern": r'^[^\\/:\*\?"<>\|\x01-\x1f]+$'}
LOCALE = {"type": "string", "maxLength": 20,
          "pattern": r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})"
                     r"(-[a-zA-Z]{1,8})*$"}
URL = {"type": "string", "maxLength": 2048,
       "pattern": r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$"}
TAG = {"type": "string", "minLength": 1, "maxLength": 40}
SHA256 = {"type": "string", "pattern": r"^[A-Fa-f0-9]{64}$"}


def text(least, most):
    return {"type": "string", "minLength": least, "maxLength": most}


def manifest(kind, properties, required):
    """A manifest type's schema: its fields, and the two every type has."""
    properties = dict(properties, ManifestType={"const": kind},
                      ManifestVersion={"const": "1.10.0"})
    return {"type": "object", "properties": properties,
            "required": required + ["ManifestType", "ManifestVersion"],
            "additionalProperties": False}


SCHEMAS = {
    "version": manifest("version", {
        "PackageIdentifier": IDENTIFIER,
        "PackageVersion": VERSION,
        "DefaultLocale": LOCALE,
    }, ["PackageIdentifier", "PackageVersion", "DefaultLocale"]),
    "installer": manifest("installer", {
        "PackageIdentifier": IDENTIFIER,
        "PackageVersion": VERSION,
        "InstallerType": {"enum": ["msix", "msi", "appx", "exe", "zip",
                                   "inno", "nullsoft", "wix", "burn", "pwa",
                                   "portable", "advancedInstaller"]},
        "NestedInstallerType": {"enum": ["msix", "msi", "appx", "exe",
                                         "inno", "nullsoft", "wix", "burn",
                                         "portable", "advancedInstaller"]},
        "NestedInstallerFiles": {
            "type": "array", "maxItems": 1024,
            "items": {"type": "object",
                      "properties": {"RelativeFilePath": text(1, 512),
                                     "PortableCommandAlias": text(1, 40)},
                      "required": ["RelativeFilePath"],
                      "additionalProperties": False}},
        "ReleaseDate": {"type": "string", "format": "date",
                        "pattern": r"^\d{4}-\d{2}-\d{2}$"},
        "Installers": {
            "type": "array", "minItems": 1, "maxItems": 1024,
            "items": {"type": "object",
                      "properties": {
                          "Architecture": {"enum": ["x86", "x64", "arm",
                                                    "arm64", "neutral"]},
                          "InstallerUrl": URL,
                          "InstallerSha256": SHA256},
                      "required": ["Architecture", "InstallerUrl",
                                   "InstallerSha256"],
                      "additionalProperties": False}},
    }, ["PackageIdentifier", "PackageVersion", "Installers"]),
    "defaultLocale": manifest("defaultLocale", {
        "PackageIdentifier": IDENTIFIER,
        "PackageVersion": VERSION,
        "PackageLocale": LOCALE,
        "Publisher": text(2, 256),
        "PublisherUrl": URL,
        "PackageName": text(2, 256),
        "PackageUrl": URL,
        "License": text(3, 512),
        "LicenseUrl": URL,
        "ShortDescription": text(3, 256),
        "Moniker": TAG,
        "Tags": {"type": "array", "items": TAG, "maxItems": 16,
                 "uniqueItems": True},
        "ReleaseNotesUrl": URL,
    }, ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
        "PackageName", "License", "ShortDescription"]),
}
