%NANOMEX  Compiled numerical kernels for MATLAB and GNU Octave.
%   Eleven MEX modules, called like ordinary functions: every argument is
%   checked first, every error identified, every sum kept in one fixed
%   order (the same bits however the module is compiled). Build them with
%   NANOMEX_BUILD (MATLAB) or make (Octave), put the build folder on the
%   path ahead of this folder, and run NANOMEX_SELFTEST. Type help NAME
%   for any function below, and demo NAME in Octave for a module at work.
%
% Networks and regression
%   perceptron_objective   - Log-likelihood of a two-layer network, and gradient.
%   perceptron_train       - One SGD pass on a two-layer tanh network, in place.
%   logistic_objective     - Log-likelihood of multinomial logistic regression.
%   squash_interp          - Hyperbolic tangent by linear interpolation in a table.
%
% Images
%   patch_gather           - Patch of every interior pixel into matrix columns, in place.
%   patch_gather_column    - Patches of one interior image column, in place.
%   patch_gather_column_subsampled - Thinned patches of one column, in place.
%   patch_project          - Add basis projections of centred patches, in place.
%
% Trees and permutations
%   projection_tree_eval   - Leaf reached by each sample in a tree of projections.
%   column_swap            - Exchange matrix columns in place, one per index entry.
%
% Matrix class
%   matmul_probe           - Print a product formed with the toolbox's matrix class.
%
% Value-returning forms of the in-place modules (the caller's arrays stay as they are)
%   perceptron_train_fresh               - One SGD pass of PERCEPTRON_TRAIN, on new arrays.
%   patch_gather_fresh                   - Patches of PATCH_GATHER, returned as a new matrix.
%   patch_gather_column_fresh            - Patches of one image column, as a new matrix.
%   patch_gather_column_subsampled_fresh - Thinned patches, as a new matrix.
%   patch_project_fresh                  - Patch projections of PATCH_PROJECT, as a new matrix.
%   column_swap_fresh                    - Column exchanges of COLUMN_SWAP, as a new array.
%
% Every core: sharded calls through the host's parallel engine
%   nanomex_shard          - Per-sample inputs split into blocks, resident in workers.
%   nanomex_sharded        - A module's call over the blocks of a NANOMEX_SHARD.
%
% Tools
%   nanomex_build          - Compile every nanomex module with the mex command.
%   nanomex_selftest       - Check every compiled nanomex module on known cases.
%   nanomex_demo           - Every nanomex module at work on Fashion-MNIST.
%   nanomex_lbfgs          - Minimise a smooth function with limited-memory BFGS.
%   nanomex_read_idx       - Read an array from an IDX file (MNIST, Fashion-MNIST).
%
% The demo's steps are in the demo folder (demo_load, demo_tree, ...).
%
% Topics
%   nanomex_in_place       - What shares storage with an array a module writes.
%   nanomex_errors         - The errors of the nanomex modules, and out of memory.

function nanomex()
help('nanomex');
end
