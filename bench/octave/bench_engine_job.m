% r = bench_engine_job (k): a job for the workers of octave-parallel in
% sharded_peers.m's measurement of the engine's own pipes: 8 MB of results
% (1e6 doubles).
function r = bench_engine_job (k)
  r = zeros (1e6, 1) + k;
end
