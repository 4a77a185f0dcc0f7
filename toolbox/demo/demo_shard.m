function S = demo_shard(module, X, y, w)
%DEMO_SHARD  The demo's objective over blocks of samples on every core.
%   S = DEMO_SHARD(MODULE, X, Y, W) makes the samples resident in the
%   workers of the host's parallel engine (NANOMEX_SHARD: octave-parallel
%   in Octave when it is installed, the open pool in MATLAB, else serially
%   in this process) and says how: the blocks, the workers, the engine.
%   The fit then calls NANOMEX_SHARDED(S, ...) in place of MODULE; the
%   workers' copies are released when S is cleared (when the fit returns).
S = nanomex_shard(module, X, y, w);
demo_say('   %s over %d blocks of %d samples, %s\n', module, S.blocks, S.block, demo_engine(S));
end
