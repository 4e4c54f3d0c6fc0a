#!/usr/bin/env python3
"""Validates a JSON document against a JSON Schema, using the keywords of the schema that
postmachine's documents are described with (docs/check-result.schema.json) and refusing any
other, so that the schema can say nothing this check would pass over. With the jsonschema
module at hand the document is validated by it as well.

    check_json_schema.py SCHEMA DOCUMENT   (exit 0: valid; 1: not, with why on stderr)
"""
import json
import sys

ANNOTATIONS = {"$schema", "$id", "title", "description"}
KEYWORDS = ANNOTATIONS | {"type", "properties", "required", "additionalProperties", "items",
                          "enum", "const", "minimum", "maximum", "minItems", "$ref", "$defs"}

TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
    "null": lambda v: v is None,
}


def same(a, b):
    # JSON's equality: 1 is not true.
    return type(a) is type(b) and a == b


def validate(value, schema, root, path, errors):
    unknown = set(schema) - KEYWORDS
    if unknown:
        errors.append(f"{path}: the schema uses keywords not checked here: {sorted(unknown)}")
    if "$ref" in schema:
        ref = schema["$ref"]
        if not ref.startswith("#/$defs/"):
            errors.append(f"{path}: a $ref outside #/$defs: {ref}")
            return
        validate(value, root["$defs"][ref[len("#/$defs/"):]], root, path, errors)
    if "type" in schema:
        types = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if not any(TYPES[t](value) for t in types):
            errors.append(f"{path}: {json.dumps(value)[:60]} is not of type {types}")
            return
    if "const" in schema and not same(value, schema["const"]):
        errors.append(f"{path}: {value!r} is not {schema['const']!r}")
    if "enum" in schema and not any(same(value, e) for e in schema["enum"]):
        errors.append(f"{path}: {value!r} is not one of {schema['enum']}")
    number = TYPES["integer"](value) or (isinstance(value, float))
    if number and "minimum" in schema and value < schema["minimum"]:
        errors.append(f"{path}: {value} is less than {schema['minimum']}")
    if number and "maximum" in schema and value > schema["maximum"]:
        errors.append(f"{path}: {value} is more than {schema['maximum']}")
    if isinstance(value, list):
        if "minItems" in schema and len(value) < schema["minItems"]:
            errors.append(f"{path}: fewer than {schema['minItems']} items")
        if "items" in schema:
            for i, item in enumerate(value):
                validate(item, schema["items"], root, f"{path}[{i}]", errors)
    if isinstance(value, dict):
        for key in schema.get("required", []):
            if key not in value:
                errors.append(f"{path}: no {key!r}")
        properties = schema.get("properties", {})
        for key, item in value.items():
            if key in properties:
                validate(item, properties[key], root, f"{path}.{key}", errors)
            elif schema.get("additionalProperties", True) is False:
                errors.append(f"{path}: {key!r} is not in the schema")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        document = json.load(f, parse_constant=lambda c: sys.exit(f"not JSON: {c}"))
    errors = []
    validate(document, schema, schema, "$", errors)
    try:
        import jsonschema
    except ImportError:
        jsonschema = None
    if jsonschema is not None:
        validator = jsonschema.Draft202012Validator(schema)
        jsonschema.Draft202012Validator.check_schema(schema)
        errors += [f"jsonschema: {e.message}" for e in validator.iter_errors(document)]
    for error in errors:
        print(error, file=sys.stderr)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
