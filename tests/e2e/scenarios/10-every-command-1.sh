# Every command as a user reaches it (tests/e2e/every_command.sh): the
# odd rows of the command list.
# limit: 900
# cost: 170
E2E_SHARD=1 E2E_SHARDS=2
source "$(dirname "${BASH_SOURCE[0]}")/../every_command.sh"
