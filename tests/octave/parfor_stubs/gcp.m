% pool = gcp ('nocreate'): a stand-in for MATLAB's current pool, for
% running nanomex_shard's parfor branch under Octave (test_nanomex_sharded.m).
% The global parfor_stub_workers is the pool's size; 0 or empty: no pool.
function pool = gcp (varargin)
  global parfor_stub_workers
  if (isempty (parfor_stub_workers) || parfor_stub_workers == 0)
    pool = [];
  else
    pool = struct ("NumWorkers", parfor_stub_workers);
  end
end
