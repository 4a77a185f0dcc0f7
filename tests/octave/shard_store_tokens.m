% [pid, tokens] = shard_store_tokens (~): in a worker of octave-parallel,
% its process id and the data sets (tokens) its nanomex_shard store holds.
% Run through parcellfun by test_nanomex_sharded.m (the argument is the
% job's, and unused).
function [pid, tokens] = shard_store_tokens (~)
  global nanomex_shard_store
  pid = getpid ();
  tokens = {};
  if (isstruct (nanomex_shard_store))
    tokens = fieldnames (nanomex_shard_store)';
  end
end
