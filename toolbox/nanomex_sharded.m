%NANOMEX_SHARDED  A module's call over the blocks of a NANOMEX_SHARD.
%   [R1, R2, ...] = NANOMEX_SHARDED(S, ARGS...) calls S.module once per
%   block of the data set S (made by NANOMEX_SHARD) with the per-call
%   arguments ARGS, on the workers that hold the blocks, and puts the
%   blocks' results together in block order, in the caller:
%     [F, DW] = nanomex_sharded(S, W)             logistic_objective
%     [F, DW2, DW1] = nanomex_sharded(S, W2, W1)  perceptron_objective
%       each result is the sum of the blocks' results, added one block at
%       a time in block order (((r1 + r2) + r3) + ...);
%     LEAVES = nanomex_sharded(S, NODE_PROJECTION, NODE_THRESHOLD,
%                              NODE_CHILDREN, DIRECTIONS, MEAN)
%       projection_tree_eval: 1 x N, the blocks' leaves side by side;
%     Q = nanomex_sharded(S, RADIUS, HEIGHT, WIDTH, PLANES, BASIS, MEAN)
%       patch_project: K x HEIGHT*WIDTH x N (K the rows of BASIS), Q(:,:,n)
%       the projections of image n as patch_project adds them to zeros;
%     Y = nanomex_sharded(S)                      squash_interp, size of X.
%   Only the results asked for are computed (F alone skips the gradients).
%   R = NANOMEX_SHARDED(S, ARGS...) for a data set made with the option
%   'then', F: each block's F result, computed where the block was, joined
%   in block order along its last dimension.
%
%   Bits
%     Every result has the same bits for any number of workers, on every
%     engine and serially: each block is one module call on the same
%     arrays, and the caller adds the blocks' results in block order
%     whatever worker computed them, and whenever it finished.
%     projection_tree_eval and squash_interp are equal to one whole call
%     of the module, and patch_project to its call on each image, bit for
%     bit. The objectives' sums
%     differ from one whole call in the last bits, because each block's
%     sum is rounded on its own before the blocks are added. On the
%     Fashion-MNIST training set (60000 centred images, WT = 1/60000,
%     blocks of 4096, random weights of the demo's sizes: K = 10, H = 64),
%     the difference to one whole call, relative to the result's largest
%     element, was at most 1.3e-14 for F (about 70 units in its last place)
%     and 1.3e-13 for DW (logistic_objective), 7.7e-15 for F and 1.7e-14
%     for DW2 and DW1 (perceptron_objective); make bench prints it again.
%
%   Arguments
%     S      a data set of NANOMEX_SHARD (not released)
%     ARGS   the module's per-call arguments, as the module takes them
%            (none is changed): see the table in NANOMEX_SHARD
%
%   Results
%     As above. Nothing is returned unless every block's result came back
%     exactly once.
%
%   In place
%     Nothing: no argument and none of the caller's arrays is written
%     (patch_project writes only into arrays made for it in the workers).
%
%   Errors
%     nanomex:<module>:<reason>            the module's own error, with its
%                                          identifier and message: for a
%                                          refused argument, raised before
%                                          any worker is asked (the module
%                                          checks the call on no sample, or
%                                          on the first image); for one
%                                          block (a label out of range),
%                                          the message ends with the block
%                                          and its samples, e.g. "(in block
%                                          2 of 15: samples 4097 to 8192)",
%                                          and is the first such block's
%     nanomex:nanomex_sharded:argClass     S is not a nanomex_shard
%     nanomex:nanomex_sharded:released     S was released (deleted)
%     nanomex:nanomex_sharded:nargin       not the module's number of
%                                          per-call arguments
%     nanomex:nanomex_sharded:nargout      more results than the module has
%     nanomex:nanomex_sharded:workerLost   a worker died during the call
%     nanomex:nanomex_sharded:timeout      no worker used processor time
%                                          for the data set's 'timeout'
%                                          seconds (a worker stopped or
%                                          stuck)
%     nanomex:nanomex_sharded:interrupted  Ctrl-C during the call
%                                          In these three cases every
%                                          worker is stopped and nothing is
%                                          returned; the next call starts
%                                          workers and makes the data
%                                          resident again (from the data
%                                          set's own copy of its blocks).
%     nanomex:nanomex_sharded:noRoom       the data set's folder has no room
%                                          for the call's arguments and
%                                          results (the message names the
%                                          folder and the bytes needed),
%                                          found before any worker runs or
%                                          when a write comes out short;
%                                          no block is sent again for it
%     nanomex:nanomex_sharded:folder       the workers could not read the
%                                          data set's files
%     nanomex:nanomex_sharded:notResident  the blocks could not all be
%                                          computed once, even after the
%                                          data set was made resident again
%   A worker that lost its blocks before the call (the engine started it
%   afresh) is found by the blocks its reply lists: the data set is made
%   resident again and the call repeated, once.
%
%   Notes (octave-parallel)
%     The workers are set up for these calls once and stay so between
%     calls; a parcellfun call of your own in between sets them up for its
%     function, and the next sharded call sets them up again (its first
%     round then runs your function once per worker with its own job as
%     the argument, and finds that the replies are not its own). Where
%     your function fails on that job (a struct), that sharded call raises
%     nanomex:nanomex_sharded:workerLost instead, and the next one sets
%     the workers up afresh.
%     A call's arguments and results pass through files in the data set's
%     own folder (see NANOMEX_SHARD), which last one call.
%
%   Example
%     X = rand(5, 1000);  y = randi(3, 1, 1000);  wt = ones(1, 1000);
%     S = nanomex_shard('logistic_objective', X, y, wt, 'block', 256);
%     [f, dW] = nanomex_sharded(S, zeros(3, 5));
%     % equal, bit for bit, to the blocks' results added in block order:
%     g = 0;
%     for b = 1:4
%       r = (b - 1) * 256 + 1:min(b * 256, 1000);
%       g = g + logistic_objective(X(:, r), y(r), zeros(3, 5), wt(r));
%     end
%     isequal(f, g)                 % true
%
%   See also NANOMEX_SHARD, NANOMEX_LBFGS.

function varargout = nanomex_sharded(S, varargin)
if nargin < 1 || ~isa(S, 'nanomex_shard')
  error('nanomex:nanomex_sharded:argClass', ...
        'nanomex_sharded: argument 1 (S) must be a data set made by nanomex_shard');
end
out = call(S, nargout, varargin);
varargout = out(1:max(nargout, 1));
end

%!test
%! X = rand (5, 1000);  y = randi (3, 1, 1000);  wt = ones (1, 1000);
%! S = nanomex_shard ("logistic_objective", X, y, wt, "block", 256);
%! [f, dW] = nanomex_sharded (S, zeros (3, 5));
%! [g, dV] = deal (0);
%! for b = 1:4
%!   r = (b - 1) * 256 + 1:min (b * 256, 1000);
%!   [gb, dVb] = logistic_objective (X(:, r), y(r), zeros (3, 5), wt(r));
%!   g += gb;  dV += dVb;
%! end
%! assert (isequal ({f, dW}, {g, dV}));
