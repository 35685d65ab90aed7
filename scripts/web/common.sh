# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
# Sourced by the web scripts: makes Node able to run emscripten's tools and the programs it builds.

# emcc's JavaScript tools need Debian's acorn; a Node not from Debian does not look there.
if ! node -e 'require("acorn")' >/dev/null 2>&1; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  if ! node -e 'require("acorn")' >/dev/null 2>&1; then
    echo "web: node cannot load acorn; run scripts/web/bootstrap.sh" >&2
    exit 1
  fi
fi
# Node's built-in fetch cannot read file paths, which emscripten's loader hands it.
WEB_NODE=(node --no-experimental-fetch)
WEB_NODE_EMULATOR="$(command -v node);--no-experimental-fetch"
